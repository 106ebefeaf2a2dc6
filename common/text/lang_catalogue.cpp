/*
 * Holds the fixed list of section and key pairs that name the texts of a language file, and hands
 * it out as a read-only view. The list carries no texts itself, only the two names by which a text
 * such as those served by LangFileCache is looked up.
 */
#include "common/text/lang_catalogue.h"

#include <array>

namespace vexa {
namespace {

// A text is identified by both names together, since keys recur: RESET appears under MAIN, MENU,
// PROFILESET and WARNING, each time as a separate text. Sections are not one unbroken run each:
// OTHER and WARNING come up again after TRAYICON, with RETRY and with LOCKED to KEPT. Code that
// gathers one section therefore has to go through the whole list and not stop where the section
// name first changes.
constexpr std::array KEYS = std::to_array<LangTextKey>({
    {u"MAIN", u"NAME"},          {u"MAIN", u"VERSION"},       {u"MAIN", u"OK"},           {u"MAIN", u"CANCEL"},
    {u"MAIN", u"APPLY"},         {u"MAIN", u"PROFILE"},       {u"MAIN", u"RESETPROFILE"}, {u"MAIN", u"RESET"},
    {u"MAIN", u"REFERENCE"},     {u"MAIN", u"LAYER1"},        {u"MAIN", u"LAYER2"},       {u"MAIN", u"LAYER3"},
    {u"OTHER", u"OK"},           {u"OTHER", u"CANCEL"},       {u"OTHER", u"BROWSE"},      {u"OTHER", u"PROGRAM"},
    {u"OTHER", u"SHORTCUT"},     {u"OTHER", u"PATH"},         {u"OTHER", u"CUSTOM"},      {u"OTHER", u"MEDIA"},
    {u"OTHER", u"UPDATE"},       {u"OTHER", u"SETTING"},      {u"OTHER", u"CHECK"},       {u"OTHER", u"WINDOWS"},
    {u"OTHER", u"ITUNES"},       {u"OTHER", u"REAL"},         {u"OTHER", u"WINAMP"},      {u"OTHER", u"QUICK"},
    {u"OTHER", u"DEFAULT"},      {u"OTHER", u"LAYER"},        {u"OTHER", u"OSD"},         {u"MENU", u"SINGLEKEY"},
    {u"MENU", u"MACRO"},         {u"MENU", u"MOUSE"},         {u"MENU", u"INTERNET"},     {u"MENU", u"OFFICE"},
    {u"MENU", u"MEDIA"},         {u"MENU", u"ADDITIONAL"},    {u"MENU", u"PROFILE"},      {u"MENU", u"APP"},
    {u"MENU", u"RESET"},         {u"MENU", u"DISABLE"},       {u"MENU", u"LEFT_BUTTON"},  {u"MENU", u"RIGHT_BUTTON"},
    {u"MENU", u"MIDDLE_BUTTON"}, {u"MENU", u"SCROLL_UP"},     {u"MENU", u"SCROLL_DOWN"},  {u"MENU", u"HOME"},
    {u"MENU", u"BACK"},          {u"MENU", u"LEFT"},          {u"MENU", u"WSTOP"},        {u"MENU", u"MAIL"},
    {u"MENU", u"REFRESH"},       {u"MENU", u"FAVORITE"},      {u"MENU", u"SEARCH"},       {u"MENU", u"WORD"},
    {u"MENU", u"EXCEL"},         {u"MENU", u"OUTLOOK"},       {u"MENU", u"POWERPOINT"},   {u"MENU", u"CUT"},
    {u"MENU", u"COPY"},          {u"MENU", u"PASTE"},         {u"MENU", u"UNDO"},         {u"MENU", u"ALL"},
    {u"MENU", u"FIND"},          {u"MENU", u"NEW"},           {u"MENU", u"SAVE"},         {u"MENU", u"PRINT"},
    {u"MENU", u"PLAYPAUSE"},     {u"MENU", u"STOP"},          {u"MENU", u"PREVIOUS"},     {u"MENU", u"NEXT"},
    {u"MENU", u"OPEN"},          {u"MENU", u"VOLUMEUP"},      {u"MENU", u"VOLUMEDOWN"},   {u"MENU", u"MUTE"},
    {u"MENU", u"SWAP_WINDOWS"},  {u"MENU", u"CLOSE_WINDOWS"}, {u"MENU", u"OPEN_WINDOWS"}, {u"MENU", u"RUN"},
    {u"MENU", u"SHOW_DESKTOP"},  {u"MENU", u"ZOOM_IN"},       {u"MENU", u"ZOOM_OUT"},     {u"MENU", u"MAX_WIN"},
    {u"MENU", u"MIN_WIN"},       {u"MENU", u"LOCK_PC"},       {u"MACRO", u"TITLE"},       {u"MACRO", u"DELAYS"},
    {u"MACRO", u"REPEAT1"},      {u"MACRO", u"REPEAT2"},      {u"MACRO", u"REPEAT3"},     {u"MACRO", u"REPEAT4"},
    {u"MACRO", u"AUTO"},         {u"MACRO", u"IGNORE"},       {u"MACRO", u"RECORD"},      {u"MACRO", u"STOP"},
    {u"MACRO", u"UP"},           {u"MACRO", u"DOWN"},         {u"MACRO", u"COPY"},        {u"MACRO", u"ADDDELAY"},
    {u"MACRO", u"SELECT"},       {u"MACRO", u"SELDELAY"},     {u"MACRO", u"DELETE"},      {u"PROFILESET", u"TITLE"},
    {u"PROFILESET", u"NAME"},    {u"PROFILESET", u"APP"},     {u"PROFILESET", u"AUTO"},   {u"PROFILESET", u"RESET"},
    {u"PROFILESET", u"PROFILE"}, {u"PROFILESET", u"EXPORT"},  {u"PROFILESET", u"IMPORT"}, {u"WARNING", u"WARNING"},
    {u"WARNING", u"SINGLE"},     {u"WARNING", u"SINGLE1"},    {u"WARNING", u"SINGLE2"},   {u"WARNING", u"RESETALL"},
    {u"WARNING", u"ALL"},        {u"WARNING", u"RESET"},      {u"WARNING", u"PROFILE"},   {u"WARNING", u"LAYER"},
    {u"WARNING", u"SELECT"},     {u"WARNING", u"MAX"},        {u"WARNING", u"WANT1"},     {u"WARNING", u"WANT2"},
    {u"WARNING", u"WANT3"},      {u"WARNING", u"SAVE"},       {u"ABOUT", u"VERSION"},     {u"ABOUT", u"SUPPORT"},
    {u"ABOUT", u"DISCUSS"},      {u"ABOUT", u"COPYRIGHT"},    {u"TRAYICON", u"NAME"},     {u"TRAYICON", u"CONFIG"},
    {u"TRAYICON", u"EXIT"},      {u"OTHER", u"RETRY"},        {u"WARNING", u"LOCKED"},    {u"WARNING", u"FULL"},
    {u"WARNING", u"DENIED"},     {u"WARNING", u"DAMAGED"},    {u"WARNING", u"NOTSAVED"},  {u"WARNING", u"KEPT"},
});

// to_array takes its size from the list, so a pair dropped or added by accident would otherwise go
// unnoticed. Adding a pair on purpose means raising this number in the same change. Only the count
// is checked: a pair entered twice in place of another would still give 140.
static_assert(KEYS.size() == 140);

} // namespace

// The view covers all 140 pairs in the order written above, starting with MAIN and NAME. It refers
// to constant data and string literals that last as long as the program, so neither the span nor
// the names in it need copying.
std::span<const LangTextKey> languageTextKeys() {
    return KEYS;
}

} // namespace vexa

/*
 * Converts byte text through the system's iconv. A code-page number is looked up in a fixed table
 * for its converter name, a Converter opens the iconv handle for that name, and its convert method
 * runs the bytes through in steps, turning what iconv rejects into U+FFFD. UTF-8 takes a path of
 * its own in toUtf16 and opens no handle there. No handle is kept between calls, so the functions
 * share no state.
 */
#include "platform/text/code_page.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vexa::platform {
namespace {

struct CodePageName {
    unsigned codePage;
    const char* iconvName;
};

// The converter names of the code pages a language file can declare. Code pages without a converter on
// this system (Arabic DOS 720, the Mac Arabic, Hebrew, Greek, Romanian, Turkish and Croatian sets, IBM
// Thai, IBM 924, HZ, the ISCII sets and the user-defined 50000) are missing on purpose.
constexpr std::array CODE_PAGES = std::to_array<CodePageName>({
    {37, "IBM037"},          {437, "IBM437"},         {500, "IBM500"},
    {708, "ASMO-708"},       {737, "CP737"},          {775, "IBM775"},
    {850, "IBM850"},         {852, "IBM852"},         {855, "IBM855"},
    {857, "IBM857"},         {858, "IBM858"},         {860, "IBM860"},
    {861, "IBM861"},         {862, "IBM862"},         {863, "IBM863"},
    {864, "IBM864"},         {865, "IBM865"},         {866, "IBM866"},
    {869, "IBM869"},         {870, "IBM870"},         {874, "CP874"},
    {875, "IBM875"},         {932, "CP932"},          {936, "CP936"},
    {949, "CP949"},          {950, "CP950"},          {1026, "IBM1026"},
    {1047, "IBM1047"},       {1140, "IBM1140"},       {1141, "IBM1141"},
    {1142, "IBM1142"},       {1143, "IBM1143"},       {1144, "IBM1144"},
    {1145, "IBM1145"},       {1146, "IBM1146"},       {1147, "IBM1147"},
    {1148, "IBM1148"},       {1149, "IBM1149"},       {1200, "UTF-16LE"},
    {1201, "UTF-16BE"},      {1250, "CP1250"},        {1251, "CP1251"},
    {1252, "CP1252"},        {1253, "CP1253"},        {1254, "CP1254"},
    {1255, "CP1255"},        {1256, "CP1256"},        {1257, "CP1257"},
    {1258, "CP1258"},        {1361, "JOHAB"},         {10000, "MACINTOSH"},
    {10007, "MAC-CYRILLIC"}, {10017, "MACUKRAINIAN"}, {10029, "MAC-CENTRALEUROPE"},
    {10079, "MAC-IS"},       {20106, "DIN_66003"},    {20107, "SEN_850200_B"},
    {20108, "NS_4551-1"},    {20127, "ASCII"},        {20273, "IBM273"},
    {20277, "IBM277"},       {20278, "IBM278"},       {20280, "IBM280"},
    {20284, "IBM284"},       {20285, "IBM285"},       {20290, "IBM290"},
    {20297, "IBM297"},       {20420, "IBM420"},       {20423, "IBM423"},
    {20424, "IBM424"},       {20866, "KOI8-R"},       {20871, "IBM871"},
    {20880, "IBM880"},       {20905, "IBM905"},       {21025, "IBM1025"},
    {21866, "KOI8-U"},       {28591, "ISO-8859-1"},   {28592, "ISO-8859-2"},
    {28593, "ISO-8859-3"},   {28594, "ISO-8859-4"},   {28595, "ISO-8859-5"},
    {28596, "ISO-8859-6"},   {28597, "ISO-8859-7"},   {28598, "ISO-8859-8"},
    {28599, "ISO-8859-9"},   {28603, "ISO-8859-13"},  {28605, "ISO-8859-15"},
    {50220, "ISO-2022-JP"},  {50221, "ISO-2022-JP"},  {50225, "ISO-2022-KR"},
    {51932, "EUC-JP"},       {51949, "EUC-KR"},       {54936, "GB18030"},
    {65000, "UTF-7"},        {65001, "UTF-8"},        {65005, "UTF-32LE"},
});

// Returns null for a number the table lacks. Two numbers may share a converter, as 50220 and 50221
// do with ISO-2022-JP.
const char* iconvName(unsigned codePage) {
    const auto* found = std::find_if(CODE_PAGES.begin(), CODE_PAGES.end(),
                                     [codePage](const CodePageName& entry) { return entry.codePage == codePage; });
    return found == CODE_PAGES.end() ? nullptr : found->iconvName;
}

// The result is read as char16_t, so the units must come in the machine's own byte order: 'A' has
// to arrive as the bytes 41 00 on a little-endian machine. Naming the order also keeps iconv from
// putting a byte-order mark in front.
constexpr const char* UTF16_NATIVE = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

class Converter {
public:
    explicit Converter(const char* from) : m_handle(iconv_open(UTF16_NATIVE, from)) {}
    ~Converter() {
        if (valid()) {
            iconv_close(m_handle);
        }
    }
    // A copy would close the same handle a second time.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // iconv_open reports failure with the value -1, not with null.
    bool valid() const { return m_handle != reinterpret_cast<iconv_t>(-1); }

    std::u16string convert(std::string_view bytes) {
        // A byte gives at most one unit in the single-byte and multi-byte sets; the stateful ones can
        // give more, and the buffer grows when a call reports that it is full.
        std::u16string out(bytes.size() + 16, u'\0');
        std::size_t used = 0;
        char* in = const_cast<char*>(bytes.data());
        std::size_t inLeft = bytes.size();
        while (inLeft > 0) {
            if (call(out, used, &in, &inLeft)) {
                break;
            }
            if (errno == E2BIG) {
                // `used` is an index and `call` works out the write position anew, so both survive
                // the move of the buffer.
                out.resize(out.size() * 2);
                continue;
            }
            // An invalid sequence costs one byte; a sequence cut by the end of the text ends it.
            if (used == out.size()) {
                out.resize(out.size() * 2);
            }
            out[used++] = 0xFFFD;
            // iconv leaves `in` at the start of the bad sequence. Without this step the same bytes
            // would fail again for ever.
            if (errno == EILSEQ) {
                ++in;
                --inLeft;
            } else {
                inLeft = 0;
            }
        }
        // Some converters hold the last character back in case a combining mark follows; this call
        // lets it out.
        while (!call(out, used, nullptr, nullptr) && errno == E2BIG) {
            out.resize(out.size() * 2);
        }
        out.resize(used);
        replaceLoneSurrogates(out);
        return out;
    }

private:
    // One conversion step into the free part of `out`; a null `in` writes the shift state's end.
    bool call(std::u16string& out, std::size_t& used, char** in, std::size_t* inLeft) {
        char* dest = reinterpret_cast<char*>(out.data() + used);
        std::size_t destLeft = (out.size() - used) * sizeof(char16_t);
        const std::size_t result = iconv(m_handle, in, inLeft, &dest, &destLeft);
        // iconv counts in bytes and moves `dest` even when it fails, so units written before an
        // error are kept. With 20 units of which 4 are used, writing 3 more leaves 26 bytes, and
        // `used` becomes 20 - 13 = 7.
        used = out.size() - destLeft / sizeof(char16_t);
        // The caller reads errno after this, so nothing that could change it may come in between.
        return result != static_cast<std::size_t>(-1);
    }

    iconv_t m_handle;
};

} // namespace

unsigned systemAnsiCodePage() {
    const char* configured = std::getenv("VEXA_ANSI_CODE_PAGE");
    if (configured == nullptr || *configured == '\0') {
        return CP_DEFAULT_ANSI;
    }
    char* end = nullptr;
    const unsigned long value = std::strtoul(configured, &end, 10);
    // Text left after the number, as in "932x", falls back to 1252. The range is checked before
    // the cast, which could otherwise cut a huge value down to a valid number.
    if (*end != '\0' || value > 65535 || !isCodePageAvailable(static_cast<unsigned>(value))) {
        return CP_DEFAULT_ANSI;
    }
    return static_cast<unsigned>(value);
}

bool isCodePageAvailable(unsigned codePage) {
    const char* name = iconvName(codePage);
    // A name in the table may have no converter installed, so one is opened to find out. The null
    // test comes first because iconv_open needs a name.
    return name != nullptr && Converter(name).valid();
}

std::optional<std::u16string> toUtf16(unsigned codePage, std::string_view bytes) {
    if (codePage == CP_UTF8) {
        return utf8ToUtf16(bytes);
    }
    const char* name = iconvName(codePage);
    if (name == nullptr) {
        return std::nullopt;
    }
    Converter converter(name);
    if (!converter.valid()) {
        return std::nullopt;
    }
    return converter.convert(bytes);
}

} // namespace vexa::platform

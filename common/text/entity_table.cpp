/*
 * Maps the names of character references to code points by binary search in a table fixed at
 * compile time. The table order, the compile-time check and the lookup all go through foldedLess,
 * so they agree on what sorted and equal mean; changing the folding in one place only would make
 * the search miss names. A name and its differently capitalised twin count as equal in that order,
 * and entityCodePoint picks between them afterwards by exact spelling.
 */
#include "common/text/entity_table.h"

#include "common/text/ascii.h"

#include <algorithm>
#include <array>

namespace vexa {
namespace {

// Compares unit by unit after folding A-Z only, so the order does not depend on the locale. Two
// names are equal when neither is less, as with Auml and auml. A name that is the start of another
// comes first, so sup stands before sup1.
constexpr bool foldedLess(std::u16string_view a, std::u16string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char16_t x, char16_t y) { return ascii::toLower(x) < ascii::toLower(y); });
}

// Names stand without the ampersand and semicolon. A new one goes where its lower-case form
// belongs, not where plain character order would put it: alefsym comes before Alpha although a
// capital A has the smaller value. Of a pair, the form with capitals goes first, because
// entityCodePoint relies on that position. No entry may have code point 0, which is the answer for
// an unknown name.
constexpr std::array ENTITIES = std::to_array<EntityName>({
    {u"Aacute", 193},  {u"aacute", 225},  {u"Acirc", 194},   {u"acirc", 226},    {u"acute", 180},    {u"AElig", 198},
    {u"aelig", 230},   {u"Agrave", 192},  {u"agrave", 224},  {u"alefsym", 8501}, {u"Alpha", 913},    {u"alpha", 945},
    {u"amp", 38},      {u"and", 8743},    {u"ang", 8736},    {u"apos", 39},      {u"Aring", 197},    {u"aring", 229},
    {u"asymp", 8776},  {u"Atilde", 195},  {u"atilde", 227},  {u"Auml", 196},     {u"auml", 228},     {u"bdquo", 8222},
    {u"Beta", 914},    {u"beta", 946},    {u"brvbar", 166},  {u"bull", 8226},    {u"cap", 8745},     {u"Ccedil", 199},
    {u"ccedil", 231},  {u"cedil", 184},   {u"cent", 162},    {u"Chi", 935},      {u"chi", 967},      {u"circ", 710},
    {u"clubs", 9827},  {u"cong", 8773},   {u"copy", 169},    {u"crarr", 8629},   {u"cup", 8746},     {u"curren", 164},
    {u"Dagger", 8225}, {u"dagger", 8224}, {u"dArr", 8659},   {u"darr", 8595},    {u"deg", 176},      {u"Delta", 916},
    {u"delta", 948},   {u"diams", 9830},  {u"divide", 247},  {u"Eacute", 201},   {u"eacute", 233},   {u"Ecirc", 202},
    {u"ecirc", 234},   {u"Egrave", 200},  {u"egrave", 232},  {u"empty", 8709},   {u"emsp", 8195},    {u"ensp", 8194},
    {u"Epsilon", 917}, {u"epsilon", 949}, {u"equiv", 8801},  {u"Eta", 919},      {u"eta", 951},      {u"ETH", 208},
    {u"eth", 240},     {u"Euml", 203},    {u"euml", 235},    {u"euro", 8364},    {u"exist", 8707},   {u"fnof", 402},
    {u"forall", 8704}, {u"frac12", 189},  {u"frac14", 188},  {u"frac34", 190},   {u"frasl", 8260},   {u"Gamma", 915},
    {u"gamma", 947},   {u"ge", 8805},     {u"gt", 62},       {u"hArr", 8660},    {u"harr", 8596},    {u"hearts", 9829},
    {u"hellip", 8230}, {u"Iacute", 205},  {u"iacute", 237},  {u"Icirc", 206},    {u"icirc", 238},    {u"iexcl", 161},
    {u"Igrave", 204},  {u"igrave", 236},  {u"image", 8465},  {u"infin", 8734},   {u"int", 8747},     {u"Iota", 921},
    {u"iota", 953},    {u"iquest", 191},  {u"isin", 8712},   {u"Iuml", 207},     {u"iuml", 239},     {u"Kappa", 922},
    {u"kappa", 954},   {u"Lambda", 923},  {u"lambda", 955},  {u"lang", 9001},    {u"laquo", 171},    {u"lArr", 8656},
    {u"larr", 8592},   {u"lceil", 8968},  {u"ldquo", 8220},  {u"le", 8804},      {u"lfloor", 8970},  {u"lowast", 8727},
    {u"loz", 9674},    {u"lrm", 8206},    {u"lsaquo", 8249}, {u"lsquo", 8216},   {u"lt", 60},        {u"macr", 175},
    {u"mdash", 8212},  {u"micro", 181},   {u"middot", 183},  {u"minus", 8722},   {u"Mu", 924},       {u"mu", 956},
    {u"nabla", 8711},  {u"nbsp", 160},    {u"ndash", 8211},  {u"ne", 8800},      {u"ni", 8715},      {u"not", 172},
    {u"notin", 8713},  {u"nsub", 8836},   {u"Ntilde", 209},  {u"ntilde", 241},   {u"Nu", 925},       {u"nu", 957},
    {u"Oacute", 211},  {u"oacute", 243},  {u"Ocirc", 212},   {u"ocirc", 244},    {u"OElig", 338},    {u"oelig", 339},
    {u"Ograve", 210},  {u"ograve", 242},  {u"oline", 8254},  {u"Omega", 937},    {u"omega", 969},    {u"Omicron", 927},
    {u"omicron", 959}, {u"oplus", 8853},  {u"or", 8744},     {u"ordf", 170},     {u"ordm", 186},     {u"Oslash", 216},
    {u"oslash", 248},  {u"Otilde", 213},  {u"otilde", 245},  {u"otimes", 8855},  {u"Ouml", 214},     {u"ouml", 246},
    {u"para", 182},    {u"part", 8706},   {u"permil", 8240}, {u"perp", 8869},    {u"Phi", 934},      {u"phi", 966},
    {u"Pi", 928},      {u"pi", 960},      {u"piv", 982},     {u"plusmn", 177},   {u"pound", 163},    {u"Prime", 8243},
    {u"prime", 8242},  {u"prod", 8719},   {u"prop", 8733},   {u"Psi", 936},      {u"psi", 968},      {u"quot", 34},
    {u"radic", 8730},  {u"rang", 9002},   {u"raquo", 187},   {u"rArr", 8658},    {u"rarr", 8594},    {u"rceil", 8969},
    {u"rdquo", 8221},  {u"real", 8476},   {u"reg", 174},     {u"rfloor", 8971},  {u"Rho", 929},      {u"rho", 961},
    {u"rlm", 8207},    {u"rsaquo", 8250}, {u"rsquo", 8217},  {u"sbquo", 8218},   {u"Scaron", 352},   {u"scaron", 353},
    {u"sdot", 8901},   {u"sect", 167},    {u"shy", 173},     {u"Sigma", 931},    {u"sigma", 963},    {u"sigmaf", 962},
    {u"sim", 8764},    {u"spades", 9824}, {u"sub", 8834},    {u"sube", 8838},    {u"sum", 8721},     {u"sup", 8835},
    {u"sup1", 185},    {u"sup2", 178},    {u"sup3", 179},    {u"supe", 8839},    {u"szlig", 223},    {u"Tau", 932},
    {u"tau", 964},     {u"there4", 8756}, {u"Theta", 920},   {u"theta", 952},    {u"thetasym", 977}, {u"thinsp", 8201},
    {u"THORN", 222},   {u"thorn", 254},   {u"tilde", 732},   {u"times", 215},    {u"trade", 8482},   {u"Uacute", 218},
    {u"uacute", 250},  {u"uArr", 8657},   {u"uarr", 8593},   {u"Ucirc", 219},    {u"ucirc", 251},    {u"Ugrave", 217},
    {u"ugrave", 249},  {u"uml", 168},     {u"upsih", 978},   {u"Upsilon", 933},  {u"upsilon", 965},  {u"Uuml", 220},
    {u"uuml", 252},    {u"weierp", 8472}, {u"Xi", 926},      {u"xi", 958},       {u"Yacute", 221},   {u"yacute", 253},
    {u"yen", 165},     {u"Yuml", 376},    {u"yuml", 255},    {u"Zeta", 918},     {u"zeta", 950},     {u"zwj", 8205},
    {u"zwnj", 8204},
});

// The binary search needs this order, so a misplaced name stops the build. Equal neighbours pass,
// which means the order within a pair is not checked: with auml placed before Auml this would
// still compile, but AUML would then give 228 instead of 196.
static_assert(std::is_sorted(ENTITIES.begin(), ENTITIES.end(),
                             [](const EntityName& a, const EntityName& b) { return foldedLess(a.name, b.name); }));

} // namespace

// The span views constant data that lives as long as the program, so callers may keep it.
std::span<const EntityName> entityTable() {
    return ENTITIES;
}

char32_t entityCodePoint(std::u16string_view name) {
    // The 0 only fills the probe entry, as the comparison looks at names alone. The range found
    // holds no entry for an unknown name, one for a name with a single spelling, such as nbsp, and
    // two for a pair.
    const auto [first, last] =
        std::equal_range(ENTITIES.begin(), ENTITIES.end(), EntityName{name, 0},
                         [](const EntityName& a, const EntityName& b) { return foldedLess(a.name, b.name); });
    if (first == last) {
        return 0;
    }
    // The second entry of a pair is chosen only on an exact match. For auml the range is Auml,
    // auml and the second matches, giving 228; Auml and AUML both fall back to the first, giving
    // 196. A single entry is taken in whatever case it was written, so NBSP gives 160. The size
    // test comes first because with one entry first + 1 lies outside the range.
    const bool pairSpelledLower = last - first == 2 && (first + 1)->name == name;
    return pairSpelledLower ? (first + 1)->codePoint : first->codePoint;
}

} // namespace vexa

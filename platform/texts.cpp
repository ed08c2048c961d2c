/*
 * Looks up the program's texts by key, first in the chosen language's catalogue and then in the
 * German one. All catalogues sit in one TLanguages object that Languages() builds on first use
 * from the built-in ones. SetLanguage switches to a known catalogue or has LoadFromFolder read,
 * parse and add one, and AddLanguage sets the pointers into the map again after each change.
 */
#include "texts.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>

// The catalogue files of texts/, as the build found them: code and content.
struct TBuiltInCatalogue {
    const char* Code;
    const char* Text;
};
extern const TBuiltInCatalogue BuiltInCatalogues[];
extern const int BuiltInCatalogueCount;

namespace {

// Works in one pass from left to right, so a doubled backslash followed by n gives a backslash and
// an n, not a line break. A backslash before any other character stays as it is.
std::string Unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == '\\')) {
            out += text[i + 1] == 'n' ? '\n' : '\\';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Current and German point at catalogues inside Known; std::map does not move its nodes, so adding
// a language leaves them valid.
struct TLanguages {
    std::map<std::string, TCatalogue, std::less<>> Known;
    std::string Chosen = "de";
    const TCatalogue* Current = nullptr;
    const TCatalogue* German = nullptr;

    TLanguages()
    {
        // ParseCatalogue must not reach Languages() or Tx, since this runs while the static object
        // in Languages() is still being built.
        for (int i = 0; i < BuiltInCatalogueCount; ++i)
            Known[BuiltInCatalogues[i].Code] = ParseCatalogue(BuiltInCatalogues[i].Text);
        German = &Known["de"];
        Current = German;
    }
};

TLanguages& Languages()
{
    static TLanguages languages;
    return languages;
}

bool LoadFromFolder(const std::string& code)
{
    const char* folder = std::getenv("ASTAR_GRAPH_TEXTS");
    // The code becomes part of a file name, so one with a slash, backslash or dot is refused and
    // cannot name another folder.
    if (!folder || !*folder || code.empty() || code.find_first_of("/\\.") != std::string::npos)
        return false;
    std::ifstream file(std::string(folder) + "/" + code + ".txt", std::ios::binary);
    if (!file)
        return false;
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    try {
        AddLanguage(code, ParseCatalogue(text));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

} // namespace

TCatalogue ParseCatalogue(std::string_view text)
{
    TCatalogue catalogue;
    int lineNumber = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (lineNumber == 1 && line.substr(0, 3) == "\xEF\xBB\xBF")
            line.remove_prefix(3);
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#')
            continue;
        const size_t at = line.find(" = ");
        const std::string_view key = at == std::string_view::npos ? std::string_view() : line.substr(0, at);
        // A missing separator and a line that starts with it both leave the key empty.
        if (key.empty() || key.find_first_of(" \t") != std::string_view::npos)
            throw std::runtime_error("line " + std::to_string(lineNumber) + ": not `key = text`");
        if (!catalogue.emplace(std::string(key), Unescape(line.substr(at + 3))).second)
            throw std::runtime_error("line " + std::to_string(lineNumber) + ": key given twice: " + std::string(key));
    }
    return catalogue;
}

// A reference into a catalogue lasts until AddLanguage replaces that language.
const std::string& Tx(std::string_view key)
{
    const TLanguages& languages = Languages();
    for (const TCatalogue* catalogue : {languages.Current, languages.German}) {
        const auto it = catalogue->find(key);
        if (it != catalogue->end())
            return it->second;
    }
    // A key no catalogue holds shows as itself: a missing text is seen, not
    // hidden. The set keeps each such key in one place for good.
    static std::set<std::string, std::less<>> missing;
    return *missing.emplace(key).first;
}

std::string Tx(std::string_view key, const std::vector<std::string>& args)
{
    const std::string& text = Tx(key);
    std::string out;
    out.reserve(text.size() + 16);
    for (size_t i = 0; i < text.size(); ++i) {
        // A place with no argument stays in the text as written, and an inserted argument is not
        // searched for further places. "%2 of %1" with the arguments 9 and 3 gives "3 of 9".
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9' &&
            size_t(text[i + 1] - '1') < args.size()) {
            out += args[size_t(text[i + 1] - '1')];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

const std::string& Language() { return Languages().Chosen; }

bool SetLanguage(const std::string& code)
{
    TLanguages& languages = Languages();
    auto it = languages.Known.find(code);
    if (it == languages.Known.end()) {
        // Loading adds the catalogue while Chosen is still the old language, so a failure changes
        // nothing and the switch happens below.
        if (!LoadFromFolder(code))
            return false;
        it = languages.Known.find(code);
    }
    languages.Chosen = code;
    languages.Current = &it->second;
    return true;
}

void AddLanguage(const std::string& code, TCatalogue catalogue)
{
    TLanguages& languages = Languages();
    languages.Known[code] = std::move(catalogue);
    // The map keeps its nodes in place; the chosen one may have been replaced.
    languages.Current = &languages.Known[languages.Chosen];
    languages.German = &languages.Known["de"];
}

const TCatalogue* CatalogueOf(std::string_view code)
{
    const TLanguages& languages = Languages();
    const auto it = languages.Known.find(code);
    return it == languages.Known.end() ? nullptr : &it->second;
}

std::vector<std::string> BuiltInLanguages()
{
    // German goes in first and is skipped in the loop, so it is not listed twice.
    std::vector<std::string> codes{"de"};
    for (int i = 0; i < BuiltInCatalogueCount; ++i)
        if (std::string_view(BuiltInCatalogues[i].Code) != "de")
            codes.emplace_back(BuiltInCatalogues[i].Code);
    return codes;
}

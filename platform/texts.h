// The program's texts in the language the user chose. Every text the program
// shows lives in one catalogue per language (texts/LANG.txt, built into the
// program and into the page), under a key that every face uses. German is the
// language at start. No Qt.
//
// A catalogue is UTF-8 text, one entry a line: `key = text`. The key is
// everything before the first " = ", the text everything after it, verbatim
// (blanks at either end included). In the text "\n" stands for a line break
// and "\\" for a backslash; "%1" ... "%9" are the places of the figures the
// program puts in. Blank lines and lines starting with '#' are skipped.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

using TCatalogue = std::map<std::string, std::string, std::less<>>;

// Reads a catalogue; a line that is neither blank, a comment nor an entry,
// or a key given twice, throws std::runtime_error naming its line number.
TCatalogue ParseCatalogue(std::string_view text);

// The text of key in the chosen language; a key that language lacks gives
// the German text, a key no catalogue has gives the key itself.
const std::string& Tx(std::string_view key);

// The text of key with "%1", "%2", ... replaced by the arguments in turn.
std::string Tx(std::string_view key, const std::vector<std::string>& args);

// The language the program shows now ("de" at start).
const std::string& Language();

// Chooses the language of every text from now on: a catalogue built into
// the program, or else LANG.txt in the folder that the environment variable
// ASTAR_GRAPH_TEXTS names (read once, then kept). False, with the language
// unchanged, when there is no such catalogue or it cannot be read.
bool SetLanguage(const std::string& code);

// Adds (or replaces) the catalogue of a language, so that SetLanguage finds it.
void AddLanguage(const std::string& code, TCatalogue catalogue);

// The catalogue of a language as the program knows it; nullptr when none.
const TCatalogue* CatalogueOf(std::string_view code);

// The languages built into the program, German first.
std::vector<std::string> BuiltInLanguages();

// Writes protocol.h out as the JavaScript module the page and the worker
// import (protocol.js), so that neither side spells a message or a result
// of its own. Run by the build under node:
//   node protocol-js.js OUTPUT.js
#include "protocol.h"

#include <cstdio>

namespace {

void Table(std::FILE* out, const char* name, const char* what)
{
    std::fprintf(out, "\n// %s\nexport const %s = Object.freeze({\n", what, name);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: protocol-js OUTPUT.js\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "// Made from web/protocol.h by web/protocol_js.cpp.\n");
    Table(out, "Request", "From the page to the worker: a message's cmd.");
#define PLATE_WRITE_WORD(name, word) std::fprintf(out, "  %s: \"%s\",\n", #name, word);
    PLATE_REQUESTS(PLATE_WRITE_WORD)
    std::fprintf(out, "});\n");
    Table(out, "Message", "From the worker to the page: a message's type.");
    PLATE_MESSAGES(PLATE_WRITE_WORD)
#undef PLATE_WRITE_WORD
    std::fprintf(out, "});\n");
    Table(out, "LineResult", "What running a script line did.");
#define PLATE_WRITE_RESULT(name, value) std::fprintf(out, "  %s: %d,\n", #name, value);
    PLATE_LINE_RESULTS(PLATE_WRITE_RESULT)
#undef PLATE_WRITE_RESULT
    std::fprintf(out, "});\n\n// How long the page waits for an answer, in ms.\nexport const AnswerTimeoutMs = %d;\n",
                 int(AnswerTimeoutMs));
    return std::fclose(out) == 0 ? 0 : 1;
}

// The ready lessons: short scripts of docs/lessons/, built into the program
// so that the window offers them without files beside it. No Qt.
#pragma once

#include <cstddef>

struct TLesson {
    const char* Name;   // the file's name without ".script": "1-tie"
    const char* TitleDe; // from the script's "# Lektion: ..." line
    const char* TitleEn; // from its "# Lesson: ..." line
    const char* Script;  // the whole script, as the file holds it
};

extern const TLesson ReadyLessons[];
extern const size_t ReadyLessonCount;

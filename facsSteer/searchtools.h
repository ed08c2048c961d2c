// The search view's two tool windows beside the main window: the open list
// as a table that follows the trace ("Offene Liste"), and the three rules
// compared on the plate's graph ("Regeln im Vergleich") with the choice of
// the rule that the trace follows. Both are non-modal and only show what
// the recorded search (searchrecord.h) holds.
#pragma once

#include "searchrecord.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QTableWidget;

class TOpenListWindow : public QWidget {
public:
    // At most this many rows, from the entry taken next on: a table that
    // never slows a step down, however long the list.
    static constexpr int32_t MaxRows = 40;

    explicit TOpenListWindow(QWidget* parent);

    // The open list of record after step expansions; asking: the game asks
    // which node comes next, and the table does not tell (OpenTable).
    void ShowSearch(const TSearchRecord& record, int32_t step, bool trace, bool asking = false);
    void ShowCaptions(); // title and headers in the chosen language

    QLabel* Caption;
    QTableWidget* Table;
};

class TCompareWindow : public QWidget {
public:
    explicit TCompareWindow(QWidget* parent);

    // Records the three rules on the plate as it stands, where the records
    // no longer hold it, and shows them; rule is the one the trace follows.
    void ShowPlate(const TPlate& plate, TSearchRule rule);
    void ShowCaptions(); // title, headers and the rules' names in the chosen language

    QTableWidget* Table;
    QComboBox* RuleBox;
    QLabel* Note;
    QLabel* Choice; // "Regel der Schritte:"
    std::function<void(TSearchRule)> OnRule; // the user chose another rule

private:
    TSearchRecord records_[SearchRuleCount];
};

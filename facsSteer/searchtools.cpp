/*
 * Fills two Qt tool windows from recorded searches: one lists the open entries at a step, the
 * other sets the search rules side by side. Both constructors build their widgets first and then
 * call ShowCaptions, which sets only the fixed texts. The cells and the summary labels are written
 * by ShowSearch and ShowPlate, so after a change of language these must run again too. A rule's
 * number serves as table row, combo box index and index into the records alike.
 */
#include "searchtools.h"

#include "../platform/texts.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <string>

namespace {

// The length of headers fixes the number of columns, so a list of empty strings is enough until
// ShowCaptions puts in the real ones.
QTableWidget* MakeTable(QWidget* parent, const QStringList& headers)
{
    auto* table = new QTableWidget(0, int(headers.size()), parent);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->setVisible(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return table;
}

// Cells are created on first use and then rewritten, and the table owns them. Bold is set either
// way, since a reused cell may still be bold from the step shown before.
void SetCell(QTableWidget* table, int row, int column, const QString& text, bool bold)
{
    QTableWidgetItem* item = table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        table->setItem(row, column, item);
    }
    item->setText(text);
    QFont font = item->font();
    font.setBold(bold);
    item->setFont(font);
}

QString Text(const char* key)
{
    return QString::fromStdString(Tx(key));
}

QString Number(int32_t v)
{
    return QString::number(v);
}

} // namespace

TOpenListWindow::TOpenListWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("OpenListWindow"));
    auto* layout = new QVBoxLayout(this);
    Caption = new QLabel(this);
    Caption->setWordWrap(true);
    Table = MakeTable(this, QStringList(7));
    layout->addWidget(Caption);
    layout->addWidget(Table);
    ShowCaptions();
    resize(420, 520);
}

void TOpenListWindow::ShowCaptions()
{
    setWindowTitle(Text("open.title"));
    Table->setHorizontalHeaderLabels({Text("open.place"), Text("open.node"), QStringLiteral("G"), QStringLiteral("H"),
                                      QStringLiteral("F"), Text("open.parent"), QString()});
}

void TOpenListWindow::ShowSearch(const TSearchRecord& record, int32_t step, bool trace, bool asking)
{
    // The full length of the list, not the number of rows: with 100 entries open the caption still
    // says 100, while the table stops at MaxRows.
    const int32_t count = record.OpenCountAt(step);
    const std::vector<TOpenRow> rows = OpenTable(record, step, 0, MaxRows, asking);
    std::string caption = trace ? Tx("open.trace", {std::to_string(step), std::to_string(record.Expanded()),
                                                    std::to_string(count)})
                                : Tx("open.whole", {std::to_string(record.Expanded()), std::to_string(count)});
    // The caption built so far becomes the first argument of the longer one.
    if (count > MaxRows)
        caption = Tx("open.first", {caption, std::to_string(MaxRows)});
    if (!record.Ran())
        caption = Tx("open.no-search");
    Caption->setText(QString::fromStdString(caption));
    // Shrinking deletes the surplus rows with their cells; added rows start without cells, which
    // SetCell then creates.
    Table->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const TOpenRow& row = rows[size_t(r)];
        const bool bold = row.Next;
        SetCell(Table, r, 0, Number(row.Place), bold);
        SetCell(Table, r, 1, Number(row.Node), bold);
        SetCell(Table, r, 2, Number(row.Score.G), bold);
        SetCell(Table, r, 3, Number(row.Score.H), bold);
        SetCell(Table, r, 4, Number(row.Score.F), bold);
        SetCell(Table, r, 5, row.Score.Parent < 0 ? QStringLiteral("–") : Number(row.Score.Parent), bold);
        // The entry taken next may also carry the tie flag, so Next is asked first.
        SetCell(Table, r, 6,
                row.Next       ? Text("open.next")
                : row.TiesNext ? Text("open.ties")
                               : QString(),
                bold);
    }
}

TCompareWindow::TCompareWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("CompareWindow"));
    auto* layout = new QVBoxLayout(this);
    RuleBox = new QComboBox(this);
    RuleBox->setObjectName(QStringLiteral("RuleBox"));
    // The entries must exist before ShowCaptions, because setItemText ignores an index that is not
    // there.
    for (int32_t r = 0; r < SearchRuleCount; ++r)
        RuleBox->addItem(QString());
    Table = MakeTable(this, QStringList(6));
    Note = new QLabel(this);
    Note->setWordWrap(true);
    Choice = new QLabel(this);
    Choice->setBuddy(RuleBox);
    ShowCaptions();
    layout->addWidget(Choice);
    layout->addWidget(RuleBox);
    layout->addWidget(Table);
    layout->addWidget(Note);
    // The activated signal comes only from the user's choice, not from setCurrentIndex, so
    // ShowPlate can move the box without calling OnRule.
    connect(RuleBox, &QComboBox::activated, this, [this](int index) {
        if (OnRule)
            OnRule(TSearchRule(index));
    });
    resize(460, 260);
}

void TCompareWindow::ShowCaptions()
{
    setWindowTitle(Text("compare.title"));
    for (int32_t r = 0; r < SearchRuleCount; ++r)
        RuleBox->setItemText(r, QString::fromUtf8(SearchRuleCaption(TSearchRule(r))));
    RuleBox->setToolTip(Text("compare.choice-tip"));
    Table->setHorizontalHeaderLabels({Text("compare.rule"), QStringLiteral("F"), Text("compare.expanded"),
                                      Text("compare.found"), Text("compare.edges"), Text("compare.length")});
    Choice->setText(Text("compare.choice"));
}

void TCompareWindow::ShowPlate(const TPlate& plate, TSearchRule rule)
{
    // Indexed by the rule's number, so the order must follow TSearchRule and each rule needs an
    // entry.
    static const char* const Orders[] = {"G + H", "G", "H"};
    Table->setRowCount(SearchRuleCount);
    for (int32_t r = 0; r < SearchRuleCount; ++r) {
        TSearchRecord& record = records_[r];
        // A search runs again only if its record belongs to another rule or no longer holds the
        // plate. Choosing another rule on an unchanged plate just moves the bold row.
        if (record.Rule() != TSearchRule(r) || !record.Holds(plate))
            record.Record(plate, TSearchRule(r));
        const TRuleFigures figures = RuleFigures(record);
        const bool chosen = TSearchRule(r) == rule;
        SetCell(Table, r, 0, QString::fromUtf8(SearchRuleCaption(figures.Rule)), chosen);
        SetCell(Table, r, 1, QString::fromLatin1(Orders[r]), chosen);
        SetCell(Table, r, 2, Number(figures.Expanded), chosen);
        SetCell(Table, r, 3, figures.Found ? Text("compare.yes") : Text("compare.no"), chosen);
        SetCell(Table, r, 4, figures.Found ? Number(figures.Edges) : QStringLiteral("–"), chosen);
        SetCell(Table, r, 5, figures.Found ? Number(figures.Length) : QStringLiteral("–"), chosen);
    }
    // Comes after the loop because the note compares all the records, which must be up to date by
    // then.
    Note->setText(QString::fromStdString(CompareNote(records_, SearchRuleCount)));
    if (RuleBox->currentIndex() != int(rule))
        RuleBox->setCurrentIndex(int(rule));
}

#include "searchtools.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <string>

namespace {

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

QString Number(int32_t v)
{
    return QString::number(v);
}

} // namespace

TOpenListWindow::TOpenListWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("OpenListWindow"));
    setWindowTitle(QStringLiteral("Offene Liste"));
    auto* layout = new QVBoxLayout(this);
    Caption = new QLabel(this);
    Caption->setWordWrap(true);
    Table = MakeTable(this, {QStringLiteral("Platz"), QStringLiteral("Knoten"), QStringLiteral("G"),
                             QStringLiteral("H"), QStringLiteral("F"), QStringLiteral("Vorgänger"),
                             QStringLiteral("")});
    layout->addWidget(Caption);
    layout->addWidget(Table);
    resize(420, 520);
}

void TOpenListWindow::ShowSearch(const TSearchRecord& record, int32_t step, bool trace)
{
    const int32_t count = record.OpenCountAt(step);
    const std::vector<TOpenRow> rows = OpenTable(record, step, 0, MaxRows);
    QString caption = trace ? QStringLiteral("Schritt %1 von %2: ").arg(step).arg(record.Expanded())
                            : QStringLiteral("Nach der ganzen Suche (%1 Expansionen): ").arg(record.Expanded());
    caption += QStringLiteral("%1 Einträge, oben der letzte der Liste, den die Suche als nächsten nimmt.").arg(count);
    if (count > MaxRows)
        caption += QStringLiteral(" Gezeigt: die ersten %1.").arg(MaxRows);
    if (!record.Ran())
        caption = QStringLiteral("Keine Suche: Start oder Ziel fehlt.");
    Caption->setText(caption);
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
        SetCell(Table, r, 6,
                row.Next       ? QStringLiteral("▶ nächster")
                : row.TiesNext ? QStringLiteral("= gleiches F")
                               : QString(),
                bold);
    }
}

TCompareWindow::TCompareWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("CompareWindow"));
    setWindowTitle(QStringLiteral("Regeln im Vergleich"));
    auto* layout = new QVBoxLayout(this);
    RuleBox = new QComboBox(this);
    RuleBox->setObjectName(QStringLiteral("RuleBox"));
    for (int32_t r = 0; r < SearchRuleCount; ++r)
        RuleBox->addItem(QString::fromUtf8(SearchRuleCaption(TSearchRule(r))));
    RuleBox->setToolTip(QStringLiteral("Die Regel, der Schritte, Suchansicht und Zahlen folgen (r)"));
    Table = MakeTable(this, {QStringLiteral("Regel"), QStringLiteral("F"), QStringLiteral("expandiert"),
                             QStringLiteral("Ziel erreicht"), QStringLiteral("Kanten"), QStringLiteral("Länge")});
    Note = new QLabel(this);
    Note->setWordWrap(true);
    auto* choice = new QLabel(QStringLiteral("Regel der Schritte:"), this);
    choice->setBuddy(RuleBox);
    layout->addWidget(choice);
    layout->addWidget(RuleBox);
    layout->addWidget(Table);
    layout->addWidget(Note);
    connect(RuleBox, &QComboBox::activated, this, [this](int index) {
        if (OnRule)
            OnRule(TSearchRule(index));
    });
    resize(460, 260);
}

void TCompareWindow::ShowPlate(const TPlate& plate, TSearchRule rule)
{
    static const char* const Orders[] = {"G + H", "G", "H"};
    Table->setRowCount(SearchRuleCount);
    for (int32_t r = 0; r < SearchRuleCount; ++r) {
        TSearchRecord& record = records_[r];
        if (record.Rule() != TSearchRule(r) || !record.Holds(plate))
            record.Record(plate, TSearchRule(r));
        const TRuleFigures figures = RuleFigures(record);
        const bool chosen = TSearchRule(r) == rule;
        SetCell(Table, r, 0, QString::fromUtf8(SearchRuleCaption(figures.Rule)), chosen);
        SetCell(Table, r, 1, QString::fromLatin1(Orders[r]), chosen);
        SetCell(Table, r, 2, Number(figures.Expanded), chosen);
        SetCell(Table, r, 3, figures.Found ? QStringLiteral("ja") : QStringLiteral("nein"), chosen);
        SetCell(Table, r, 4, figures.Found ? Number(figures.Edges) : QStringLiteral("–"), chosen);
        SetCell(Table, r, 5, figures.Found ? Number(figures.Length) : QStringLiteral("–"), chosen);
    }
    Note->setText(QString::fromStdString(CompareNote(records_, SearchRuleCount)));
    if (RuleBox->currentIndex() != int(rule))
        RuleBox->setCurrentIndex(int(rule));
}

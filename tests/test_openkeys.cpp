// The open list a search keeps as (F, node) keys between expansions: after
// every step it must stand exactly as a list of the nodes would after the
// list sort and the removal of the node taken. The order of equal F decides
// which route the search takes, so the keys are held, step by step, against
// that list on generated searches of many shapes.
#include "agenten/baseshape.h"
#include "agenten/openkeys.h"
#include "support/literal_search.h"

#include <QtTest>

#include <climits>
#include <memory>
#include <random>
#include <unordered_map>

namespace {

// How a generated search changes its open list in each expansion.
struct TShape {
    uint32_t Seed = 1;
    int Steps = 0;
    int FirstAdded = 0;    // entries the start's expansion adds, with random F
    int AddedMax = 0;      // then 0 ... AddedMax entries a step
    int LoweredMax = 0;    // and 0 ... LoweredMax entries of the list whose F drops
    int LowerByMax = 0;    // by 1 ... LowerByMax (0: named as changed, F kept)
    int64_t Spread = 0;    // a new entry's F: the taken node's F plus 0 ... Spread
    int64_t FirstBase = 0; // the random F of the first step: FirstBase plus 0 ... Spread
    int Cap = 0;           // no entries are added while the list holds this many
};

// Runs the search shape on the keys and, beside them, on a list of nodes
// sorted by the sort written out from its rules; returns the first step at
// which the two differ (with both lists), or -1.
int FirstDifference(const TShape& shape, QList<int>& keyed, QList<int>& listed, int& largest)
{
    std::mt19937 random(shape.Seed);
    const auto draw = [&](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(random); };
    const int capacity = shape.FirstAdded + shape.Steps * shape.AddedMax;
    std::vector<std::unique_ptr<TBaseShape>> pool;
    TBaseShape start;
    const auto nodeOf = [&](int32_t number) { return number < 0 ? &start : pool[size_t(number)].get(); };
    std::unordered_map<const TBaseShape*, int32_t> numbers{{&start, -1}};
    const auto numberOf = [&](const TBaseShape* node) { return numbers.at(node); };

    TOpenKeys keys;
    keys.Start(capacity);
    keys.Add(start.F, -1);
    std::vector<TBaseShape*> list{&start};
    largest = 1;
    for (int step = 0; step < shape.Steps && !list.empty(); ++step) {
        TBaseShape* const current = list.back();
        const int32_t taken = numberOf(current);
        const auto add = [&](int64_t f) {
            pool.push_back(std::make_unique<TBaseShape>());
            numbers[pool.back().get()] = int32_t(pool.size()) - 1;
            pool.back()->F = int32_t(std::min<int64_t>(f, INT32_MAX));
            list.push_back(pool.back().get());
            keys.Add(pool.back()->F, int32_t(pool.size()) - 1);
        };
        const int lowered = list.size() > 1 ? int(draw(0, shape.LoweredMax)) : 0;
        for (int k = 0; k < lowered; ++k) {
            TBaseShape* const node = list[size_t(draw(0, int64_t(list.size()) - 2))]; // never the one taken
            node->F -= int32_t(draw(std::min(1, shape.LowerByMax), shape.LowerByMax));
            keys.Changed(numberOf(node));
        }
        const int added = step == 0 ? shape.FirstAdded : int(draw(0, shape.AddedMax));
        for (int k = 0; k < added && int(list.size()) < shape.Cap; ++k)
            add(step == 0 ? shape.FirstBase + draw(0, shape.Spread) : int64_t(current->F) + draw(0, shape.Spread));
        largest = std::max(largest, int(list.size()));

        SortOpenListLiteral(list);
        list.erase(std::find(list.begin(), list.end(), current));
        keys.SortWithout(taken, [&](int32_t number) { return nodeOf(number)->F; });

        keyed.clear();
        listed.clear();
        for (const TOpenKey& key : keys) {
            keyed << key.Node;
            if (key.F != nodeOf(key.Node)->F)
                keyed << INT_MIN; // a stale F shows as a difference
        }
        for (const TBaseShape* node : list)
            listed << numberOf(node);
        if (keyed != listed)
            return step;
    }
    return -1;
}

} // namespace

Q_DECLARE_METATYPE(TShape)

class TestOpenKeys : public QObject {
    Q_OBJECT

private slots:
    void stepsLeaveTheListTheSortLeaves_data();
    void stepsLeaveTheListTheSortLeaves();
};

void TestOpenKeys::stepsLeaveTheListTheSortLeaves_data()
{
    QTest::addColumn<TShape>("shape");
    QTest::addColumn<int>("atLeast"); // the list grows to this many entries at some step

    //                                           seed steps first added lowered by spread  base       cap
    QTest::newRow("the start alone, taken") << TShape{1, 1, 0, 0, 0, 0, 0, 0, 10} << 1;
    QTest::newRow("one entry added at a time") << TShape{2, 60, 1, 1, 0, 0, 2, 0, 100} << 1;
    QTest::newRow("ties: F within 3, a few lowered") << TShape{3, 300, 5, 6, 3, 2, 3, 0, 2000} << 200;
    QTest::newRow("sparse plate: few added, few lowered") << TShape{4, 300, 6, 10, 3, 4, 8, 0, 400} << 300;
    QTest::newRow("dense plate: many added and lowered") << TShape{5, 120, 40, 60, 20, 6, 20, 0, 2000} << 1900;
    QTest::newRow("every F equal, named as changed") << TShape{6, 200, 20, 12, 4, 0, 0, 500, 2000} << 500;
    QTest::newRow("F held at the largest int") << TShape{7, 200, 20, 12, 0, 0, 0, INT32_MAX, 2000} << 500;
    QTest::newRow("lowered far below the rest") << TShape{8, 200, 10, 10, 5, 5000, 30, 0, 2000} << 300;
    QTest::newRow("random F, 2000 at the first step") << TShape{9, 40, 1999, 30, 10, 1000000, 1000000000, 0, 2000} << 1999;
    QTest::newRow("random F, a list that empties") << TShape{10, 400, 30, 1, 2, 100, 1000, 0, 2000} << 30;
}

void TestOpenKeys::stepsLeaveTheListTheSortLeaves()
{
    QFETCH(TShape, shape);
    QFETCH(int, atLeast);
    QList<int> keyed, listed;
    int largest = 0;
    const int step = FirstDifference(shape, keyed, listed, largest);
    QVERIFY2(step < 0, qPrintable(QString("first differs after step %1").arg(step)));
    QCOMPARE(keyed, listed);
    QVERIFY(largest >= atLeast); // the shape reached the sizes it stands for
}

QTEST_APPLESS_MAIN(TestOpenKeys)
#include "test_openkeys.moc"

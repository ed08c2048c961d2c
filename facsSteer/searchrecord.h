// The search as a value: the plate's search run again beside the plate, on
// the graph as it stands, with every step kept, so that a view, a trace, a
// table of the open list or a game can show any moment of it. No Qt.
//
// What it runs is the plate's FindPath step for step (pathsearch.cpp): the
// open list starts as the start alone; each step takes its last entry, scores
// the neighbours in list order (an entry at or beyond the node count, as the
// lists hold it after "Delete 10 Pts" until the next rebuild, is passed
// over), sorts the list with the plate's quicksort on F, and removes the node
// it took. The step that puts the goal on the list is the last. A neighbour
// already waiting takes the new route when its G is less than or equal to
// its own: the later expansion takes a tie. Only the F that orders the list
// depends on the rule:
//
//     astar     F = G + H   (the plate's own)
//     dijkstra  F = G
//     greedy    F = H
//
// It reads the nodes' positions, Neighbors, StartNode and GoalNode, and
// writes nothing of the plate: G, H, F, parents and the open list live in the
// record's own buffers, which a new Record reuses.
//
// What is kept, for a step k from 0 (nothing expanded) to Expanded():
//
//     Order        the expanded nodes, in order; the first k are closed at k
//     open lists   the list as the search keeps it after k expansions, all
//                  of them one after the other in one vector, with where
//                  each begins (the last entry is taken next)
//     outcomes     per expansion, what it did to each neighbour, in list order
//     scores       per node, each score the search gave it with the step
//                  that gave it, newest first by a chain of indices: the
//                  score at step k is the first with a step not beyond k
//
// So a trace step back or forth costs the open list at that step and a short
// walk per node asked, never a rerun.
#pragma once

#include "../agenten/openkeys.h"
#include "plate.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <algorithm>
#include <vector>

// The F that orders the open list.
enum class TSearchRule { AStar, Dijkstra, Greedy };
constexpr int32_t SearchRuleCount = 3;

// "astar", "dijkstra", "greedy": the script's words.
const char* SearchRuleName(TSearchRule rule);
// False when word names no rule.
bool ParseSearchRule(std::string_view word, TSearchRule& rule);
// "A*", "Dijkstra", "gierig": what the faces show, in the chosen language.
const char* SearchRuleCaption(TSearchRule rule);

// What one expansion did to a neighbour of the node it expanded.
enum class TReach : uint8_t {
    Added,      // not reached before: scored and put on the open list
    Reparented, // waiting, and the new route is as cheap or cheaper: it takes it
    Kept,       // waiting, and its own route is cheaper: it keeps it
    PassedOver, // already expanded
};

struct TNeighbourOutcome {
    int32_t Node; // position in Nodes
    TReach What;
};

// A node's score as the search set it; Parent -1 for the start or a node not
// reached.
struct TSearchScore {
    int32_t G = 0, H = 0, F = 0;
    int32_t Parent = -1;
};

// One entry of the open list at a step, with the score it then had.
struct TOpenEntry {
    int32_t Node;
    TSearchScore Score;
};

class TSearchRecord {
public:
    // Takes over the A* search that the plate's last frame ran, from the
    // fields it left (plate.SearchFresh must hold): the end of the search
    // only, without its steps. Expanded, the open list at the end, the path,
    // scores and parents read as after Record; Order holds the expanded
    // nodes in the order of Nodes, and no step before the last is kept.
    void Adopt(const TPlate& plate);
    bool Adopted() const { return adopted_; }

    // Runs the search on the plate as it stands with rule and keeps it,
    // replacing what was kept. With fewer than two nodes or the start or the
    // goal unset, the record is empty: nothing expanded, nothing found.
    void Record(const TPlate& plate, TSearchRule rule);

    TSearchRule Rule() const { return rule_; }
    bool Ran() const { return ran_; }       // it had a start, a goal and two nodes
    bool Found() const { return found_; }   // the goal was put on the open list
    int32_t NodeCount() const { return count_; }
    int32_t Start() const { return start_; } // positions in Nodes, -1 when unset
    int32_t Goal() const { return goal_; }
    int32_t Expanded() const { return int32_t(order_.size()); }
    const std::vector<int32_t>& Order() const { return order_; }
    // Goal first, the start left out; empty when not found.
    const std::vector<int32_t>& Path() const { return path_; }
    // The goal's G when found, else -1.
    int32_t Length() const { return found_ ? ScoreAt(goal_, Expanded()).G : -1; }

    // The open list after k expansions (k clamped to 0 ... Expanded()), as
    // node positions in the order the search keeps it: the last is taken next.
    const int32_t* OpenAt(int32_t k) const;
    int32_t OpenCountAt(int32_t k) const;
    // The node expanded next after k expansions; -1 when the list is empty
    // or the search ended there.
    int32_t NextAt(int32_t k) const;
    // The outcomes of expansion k (1 ... Expanded()); none for k = 0.
    const TNeighbourOutcome* OutcomesOf(int32_t k) const;
    int32_t OutcomeCountOf(int32_t k) const;
    // The score node had after k expansions; Reached false when the search
    // had not reached it then.
    TSearchScore ScoreAt(int32_t node, int32_t k) const;
    bool ReachedAt(int32_t node, int32_t k) const;
    // The expansion (1 ... Expanded()) that took node, 0 when none did.
    int32_t ExpansionOf(int32_t node) const { return node >= 0 && node < count_ ? expandedAt_[size_t(node)] : 0; }
    bool ClosedAt(int32_t node, int32_t k) const
    {
        const int32_t e = ExpansionOf(node);
        return e > 0 && e <= k;
    }

    // True when a search of the plate as it stands now would record exactly
    // this: the same count, start and goal, every node where it stood, and
    // each expanded node with the list it had. (What else changed, the lists
    // of nodes never expanded, cannot change the search.) A record never made
    // holds no plate. The lists are compared only when the plate has rebuilt
    // its graph since: nothing else writes them, so until then they are the
    // ones recorded, and the check costs a pass over the positions.
    bool Holds(const TPlate& plate) const;

private:
    struct TChange {
        int32_t Step;  // the expansion that set it; 0 for the start
        int32_t Older; // the node's change before, -1 for none
        TSearchScore Score;
    };

    void Reset(const TPlate& plate, TSearchRule rule);
    void Expand(const TPlate& plate, int32_t current, int32_t step);
    void SetScore(int32_t node, int32_t step, const TSearchScore& score);
    void SortOpenWithout(int32_t current);
    void KeepOpen();
    // Where step k's open list is kept: an adopted search keeps its last only.
    size_t OpenIndex(int32_t k) const { return adopted_ ? 0 : size_t(std::clamp(k, 0, Expanded())); }

    TSearchRule rule_ = TSearchRule::AStar;
    bool ran_ = false, found_ = false;
    int32_t count_ = 0, start_ = -1, goal_ = -1;
    std::vector<int32_t> order_, path_;
    std::vector<int32_t> openFlat_, openBegin_;        // every step's open list; where step k's begins
    std::vector<TNeighbourOutcome> outcomes_;
    std::vector<int32_t> outcomeBegin_;                // where expansion k's begin, k from 1
    std::vector<TChange> changes_;
    std::vector<int32_t> newest_;                      // per node, its newest change, -1 for none
    std::vector<int32_t> expandedAt_;                  // per node, the expansion that took it, 0 for none
    bool made_ = false, adopted_ = false;
    const TPlate* plate_ = nullptr;                    // the plate recorded, and its rebuilds then
    int64_t builds_ = -1;
    // Adopt's scratch: the position of each node the search reached, in a
    // table of open addressing, at least half of it empty,, since a plate of
    // 2000 nodes gives a thousand of them a frame.
    std::vector<std::pair<const TBaseShape*, int32_t>> slots_;
    std::vector<int32_t> reached_; // the positions of those nodes, ascending
    void IndexReached(const TPlate& plate);
    int32_t ReachedIndex(const TBaseShape* node) const; // -1 for a node not reached
    std::vector<TPoint> at_;                           // every node's position as recorded
    std::vector<int32_t> lists_;                       // the expanded nodes' lists, each behind its length, in order of expansion
    // Scratch of the run, reused from record to record.
    std::vector<int32_t> open_;
    std::vector<uint8_t> waiting_;
    std::vector<TOpenKey> keys_;                       // (F, node), for the sort
};

// One row of the open list as a table shows it.
struct TOpenRow {
    int32_t Place;      // 1 for the entry taken next (the list's last), counting back from there
    int32_t Node;
    TSearchScore Score; // G, H, F and the parent the entry then had
    bool Next;          // the entry taken next
    bool TiesNext;      // another entry with the F of the one taken next
};

// The open list after step expansions as a table, the entry taken next
// first, then the ones before it in the list: at most maxRows rows, from the
// first shown row on. first is clamped so that the rows stay within the list;
// pass 0 for the part around the entry taken next (which is the top).
// The table costs the rows it returns, never the whole list. While asking
// (the prediction game asks which node comes next) no row is marked as the
// one taken next, nor as tying with it, as the view shows no ring then.
std::vector<TOpenRow> OpenTable(const TSearchRecord& record, int32_t step, int32_t first, int32_t maxRows,
                                bool asking = false);

// What the comparison shows of one rule's search.
struct TRuleFigures {
    TSearchRule Rule;
    int32_t Expanded;
    bool Found;
    int32_t Edges;  // of the path; 0 when not found
    int32_t Length; // the goal's G; -1 when not found
};
TRuleFigures RuleFigures(const TSearchRecord& record);

// The comparison's sentence under its table, in German: that this search
// stops as soon as the goal is on the open list, and which of the rules'
// paths are longer than the shortest of them. records holds one record per
// rule, all of the same plate.
std::string CompareNote(const TSearchRecord* records, int32_t count);

// The "search rule=R found=F expanded=E open=O length=L", "order ..." and
// "path ..." lines of the script runner, each ending with a line feed.
std::string SearchLines(const TSearchRecord& record);

/*
 * Runs the plate's path search again on buffers of its own, or takes over the end of the one the
 * plate ran, and answers questions about the steps it kept. Record and Adopt both begin with Reset
 * and fill the same vectors, so the readers work alike after either. Each turn of Record's loop
 * expands a node, sorts the open list and appends a snapshot, in that order. The readers cut a
 * step out of the flat vectors by its begin offset and walk a node's chain of scores. Pointers
 * they return hold only until the record is filled again.
 */
#include "searchrecord.h"

#include "../platform/rtl.h"
#include "../platform/texts.h"

#include <algorithm>

const char* SearchRuleName(TSearchRule rule)
{
    // A* leaves the switch for the last return, so a value outside the enumeration also gets a
    // name instead of running off the end.
    switch (rule) {
    case TSearchRule::Dijkstra: return "dijkstra";
    case TSearchRule::Greedy: return "greedy";
    case TSearchRule::AStar: break;
    }
    return "astar";
}

bool ParseSearchRule(std::string_view word, TSearchRule& rule)
{
    // Compares against the names SearchRuleName writes, so the words read and the words written
    // cannot drift apart. On failure rule keeps its old value.
    for (const TSearchRule r : {TSearchRule::AStar, TSearchRule::Dijkstra, TSearchRule::Greedy})
        if (word == SearchRuleName(r)) {
            rule = r;
            return true;
        }
    return false;
}

const char* SearchRuleCaption(TSearchRule rule)
{
    switch (rule) {
    case TSearchRule::Dijkstra: return Tx("rule.dijkstra").c_str();
    case TSearchRule::Greedy: return Tx("rule.greedy").c_str();
    case TSearchRule::AStar: break;
    }
    return Tx("rule.astar").c_str();
}

namespace {

// Sums saturate, as the plate's scores do.
int32_t Sum(int64_t a, int64_t b)
{
    // Added in 64 bits, so the sum cannot wrap before it is cut: 2147483000 + 1000 gives
    // 2147483647, not a negative score that would sort as the cheapest.
    return int32_t(std::min<int64_t>(a + b, INT32_MAX));
}

int32_t IndexOf(const TPlate& plate, const TBaseShape* node)
{
    return node ? plate.Nodes.IndexOf(node) : -1;
}

// Where node's search in a table of size slots (a power of two) begins.
size_t FirstSlot(const TBaseShape* node, size_t size)
{
    // Addresses of nodes differ little in their low bits because of alignment, so the product's
    // upper half picks the slot. The mask replaces a modulo and is right only for a power of two.
    return size_t((uint64_t(reinterpret_cast<uintptr_t>(node)) * 0x9E3779B97F4A7C15ULL) >> 32) & (size - 1);
}

} // namespace

void TSearchRecord::IndexReached(const TPlate& plate)
{
    reached_.clear();
    for (int32_t i = 0; i < count_; ++i)
        if (plate.Nodes[i]->Closed || plate.Nodes[i]->InOpenList)
            reached_.push_back(i);
    size_t size = 16;
    // At least two slots per reached node: 1000 nodes need 2000, so size stops at 2048. The empty
    // slots this leaves are what ends the probing in ReachedIndex.
    while (size < 2 * reached_.size())
        size *= 2;
    slots_.assign(size, {nullptr, -1});
    for (const int32_t i : reached_) {
        const TBaseShape* node = plate.Nodes[i];
        size_t at = FirstSlot(node, size);
        // A taken slot sends the node on to the next one, wrapping at the end of the table.
        // ReachedIndex must probe in the same way, or it would miss nodes that were moved on.
        while (slots_[at].first)
            at = (at + 1) & (size - 1);
        slots_[at] = {node, i};
    }
}

int32_t TSearchRecord::ReachedIndex(const TBaseShape* node) const
{
    if (!node)
        return -1;
    // Needs IndexReached to have run for this plate: with no slots at all the mask would be
    // meaningless. An empty slot proves the node absent, since insertion would have used it.
    for (size_t at = FirstSlot(node, slots_.size());; at = (at + 1) & (slots_.size() - 1)) {
        if (slots_[at].first == node)
            return slots_[at].second;
        if (!slots_[at].first)
            return -1;
    }
}

void TSearchRecord::Reset(const TPlate& plate, TSearchRule rule)
{
    rule_ = rule;
    count_ = plate.Nodes.Count();
    start_ = IndexOf(plate, plate.StartNode);
    goal_ = IndexOf(plate, plate.GoalNode);
    ran_ = start_ >= 0 && goal_ >= 0 && count_ > 1;
    found_ = false;
    order_.clear();
    path_.clear();
    openFlat_.clear();
    openBegin_.clear();
    outcomes_.clear();
    outcomeBegin_.clear();
    changes_.clear();
    // These three are assigned, not resized, because values left from the record before would read
    // as scores, expansions or waiting nodes of this one.
    newest_.assign(size_t(count_), -1);
    expandedAt_.assign(size_t(count_), 0);
    waiting_.assign(size_t(count_), 0);
    open_.clear();
    made_ = true;
    adopted_ = false;
    plate_ = &plate;
    builds_ = plate.GraphBuilds;
    at_.resize(size_t(count_));
    for (int32_t i = 0; i < count_; ++i)
        at_[size_t(i)] = {plate.Nodes[i]->X, plate.Nodes[i]->Y};
    lists_.clear();
}

// Goes from cheap to costly: the counts and ends, then the positions, and the neighbour lists only
// if the plate is another one or has rebuilt its graph.
bool TSearchRecord::Holds(const TPlate& plate) const
{
    if (!made_ || plate.Nodes.Count() != count_ || IndexOf(plate, plate.StartNode) != start_ ||
        IndexOf(plate, plate.GoalNode) != goal_)
        return false;
    for (int32_t i = 0; i < count_; ++i)
        if (at_[size_t(i)].X != plate.Nodes[i]->X || at_[size_t(i)].Y != plate.Nodes[i]->Y)
            return false;
    if (&plate == plate_ && plate.GraphBuilds == builds_)
        return true;
    const int32_t* kept = lists_.data();
    const int32_t* end = kept + lists_.size();
    for (const int32_t node : order_) {
        const std::vector<int32_t>& list = plate.Nodes[node]->Neighbors;
        // Each list is kept behind its length, so neighbours 4 and 7 are stored as 2, 4, 7. The
        // space left is checked first, so that neither the length nor the entries are read past
        // the end of lists_.
        if (end - kept < 1 + int64_t(list.size()) || *kept != int32_t(list.size()) ||
            !std::equal(list.begin(), list.end(), kept + 1))
            return false;
        kept += 1 + list.size();
    }
    return kept == end;
}

void TSearchRecord::Adopt(const TPlate& plate)
{
    Reset(plate, TSearchRule::AStar);
    adopted_ = true;
    if (!ran_) {
        // Even an empty record keeps one open list, because OpenAt and OpenCountAt read openBegin_
        // at index 0 without asking whether a search ran.
        KeepOpen();
        return;
    }
    // Every node the search names (a parent, an entry of the open list or of
    // the path) was reached by it: closed or waiting.
    IndexReached(plate);
    const auto index = [&](const TBaseShape* node) { return ReachedIndex(node); };
    for (const int32_t i : reached_) {
        const TBaseShape& node = *plate.Nodes[i];
        const int32_t parent = i == start_ ? -1 : index(node.Parent);
        // Stored under step 0, so ScoreAt finds the final score whatever step from 0 on it is
        // asked for.
        SetScore(i, 0, {node.G, node.H, node.F, parent});
        if (node.Closed) {
            order_.push_back(i);
            // The real turn is not known here. With 1, a closed node counts as closed at every
            // step from 1 on, and as open only at step 0.
            expandedAt_[size_t(i)] = 1;
            lists_.push_back(int32_t(node.Neighbors.size()));
            lists_.insert(lists_.end(), node.Neighbors.begin(), node.Neighbors.end());
            // One begin per expanded node, all at 0 in an empty outcomes_, so OutcomeCountOf gives
            // 0 for each of them.
            outcomeBegin_.push_back(0);
        }
    }
    // The list at the end stands for every step.
    for (const TBaseShape* node : plate.OpenList)
        open_.push_back(index(node));
    KeepOpen();
    found_ = plate.PathFound;
    for (const TBaseShape* node : plate.PathList)
        path_.push_back(index(node));
}

void TSearchRecord::Record(const TPlate& plate, TSearchRule rule)
{
    Reset(plate, rule);
    if (!ran_) {
        KeepOpen(); // step 0: an empty list
        return;
    }
    // The start is never scored: it waits with G = H = F = 0.
    SetScore(start_, 0, {});
    open_.push_back(start_);
    waiting_[size_t(start_)] = 1;
    KeepOpen();

    while (!open_.empty() && !found_) {
        // The smallest F stands last; it stays in the list through the sort.
        const int32_t current = open_.back();
        order_.push_back(current);
        // Counted after the push, so the first expansion is step 1 and step 0 stays the state
        // before it. Expanded() equals step from here to the end of the turn, which
        // SortOpenWithout relies on.
        const int32_t step = int32_t(order_.size());
        // Set before Expand, so a node that its own list names is passed over and not scored
        // again.
        expandedAt_[size_t(current)] = step;
        Expand(plate, current, step);
        SortOpenWithout(current);
        waiting_[size_t(current)] = 0;
        KeepOpen();
    }
    // Ends at the start because a parent was expanded before the node it scored, and expanded
    // nodes are never scored again. A route 3, 8, 5 from start 3 to goal 5 gives the path 5, 8.
    if (found_)
        for (int32_t n = goal_; n != start_; n = ScoreAt(n, Expanded()).Parent)
            path_.push_back(n);
}

void TSearchRecord::Expand(const TPlate& plate, int32_t current, int32_t step)
{
    outcomeBegin_.push_back(int32_t(outcomes_.size()));
    const TBaseShape& from = *plate.Nodes[current];
    const TBaseShape& goal = *plate.Nodes[goal_];
    const int32_t fromG = ScoreAt(current, step).G;
    // The list is kept whole, with entries the loop below skips, because Holds compares it with
    // the plate's list entry by entry.
    lists_.push_back(int32_t(from.Neighbors.size()));
    lists_.insert(lists_.end(), from.Neighbors.begin(), from.Neighbors.end());
    for (const int32_t nb : from.Neighbors) {
        // A list left from before "Delete 10 Pts" may name nodes gone since.
        if (nb < 0 || nb >= count_)
            continue;
        if (expandedAt_[size_t(nb)] > 0) {
            outcomes_.push_back({nb, TReach::PassedOver});
            continue;
        }
        const TBaseShape& reached = *plate.Nodes[nb];
        TSearchScore score;
        score.G = Sum(Distance(from.X, from.Y, reached.X, reached.Y), fromG);
        score.H = Distance(goal.X, goal.Y, reached.X, reached.Y);
        score.F = rule_ == TSearchRule::AStar ? Sum(score.G, score.H)
                  : rule_ == TSearchRule::Dijkstra ? score.G
                                                   : score.H;
        score.Parent = current;
        if (!waiting_[size_t(nb)]) {
            SetScore(nb, step, score);
            open_.push_back(nb);
            waiting_[size_t(nb)] = 1;
            outcomes_.push_back({nb, TReach::Added});
            // The search ends as soon as the goal is put on the list.
            if (nb == goal_)
                found_ = true;
            // Finding the goal does not leave this loop: the neighbours after it are still scored,
            // and Record still sorts and keeps this step before it stops.
            continue;
        }
        // Already waiting: the cheaper route stays; a tie goes to this one.
        if (ScoreAt(nb, step).G < score.G) {
            outcomes_.push_back({nb, TReach::Kept});
        } else {
            SetScore(nb, step, score);
            outcomes_.push_back({nb, TReach::Reparented});
        }
    }
}

void TSearchRecord::SetScore(int32_t node, int32_t step, const TSearchScore& score)
{
    int32_t& newest = newest_[size_t(node)];
    // Appended, never overwritten, so earlier steps keep their score. The old newest must go into
    // the link before the next line replaces it; steps along a chain must not rise from newer to
    // older, as ScoreAt stops at the first that fits.
    changes_.push_back({step, newest, score});
    newest = int32_t(changes_.size()) - 1;
}

void TSearchRecord::SortOpenWithout(int32_t current)
{
    // The plate's sort of its open keys makes the plate's moves: it looks at
    // nothing but the comparisons of F.
    keys_.clear();
    for (const int32_t node : open_)
        keys_.push_back({ScoreAt(node, Expanded()).F, node});
    // The expanded node is sorted along and dropped only afterwards. Taking it out first could
    // leave entries of equal F in another order, and so change which node is taken next.
    SortOpenKeys(keys_.data(), int32_t(keys_.size()));
    open_.clear();
    for (const TOpenKey& key : keys_)
        if (key.Node != current)
            open_.push_back(key.Node);
}

void TSearchRecord::KeepOpen()
{
    // The begin is noted before the entries go in. An empty list adds a begin but no entries, so
    // the index of a begin stays the step number.
    openBegin_.push_back(int32_t(openFlat_.size()));
    openFlat_.insert(openFlat_.end(), open_.begin(), open_.end());
}

// ---- Reading a step -----------------------------------------------------------

namespace {
int32_t ClampStep(int32_t k, int32_t last)
{
    return std::clamp(k, 0, last);
}
} // namespace

const int32_t* TSearchRecord::OpenAt(int32_t k) const
{
    return openFlat_.data() + openBegin_[OpenIndex(k)];
}

int32_t TSearchRecord::OpenCountAt(int32_t k) const
{
    const size_t at = OpenIndex(k);
    // A list ends where the next begins, the last one at the end of the vector. With begins 0, 1,
    // 4 and 6 entries in all, step 1 has 3 entries and step 2 has 2.
    const size_t end = at + 1 < openBegin_.size() ? size_t(openBegin_[at + 1]) : openFlat_.size();
    return int32_t(end) - openBegin_[at];
}

int32_t TSearchRecord::NextAt(int32_t k) const
{
    k = ClampStep(k, Expanded());
    // After a search that found the goal the list still holds entries, the goal among them, so its
    // last entry must not be offered as the next node.
    if (k == Expanded() && (found_ || !ran_))
        return -1; // the search stopped here
    const int32_t count = OpenCountAt(k);
    return count > 0 ? OpenAt(k)[count - 1] : -1;
}

const TNeighbourOutcome* TSearchRecord::OutcomesOf(int32_t k) const
{
    if (k < 1 || k > Expanded())
        return nullptr;
    // Expansions count from 1 and the begins from 0, hence the - 1.
    return outcomes_.data() + outcomeBegin_[size_t(k) - 1];
}

int32_t TSearchRecord::OutcomeCountOf(int32_t k) const
{
    if (k < 1 || k > Expanded())
        return 0;
    const size_t end = size_t(k) < outcomeBegin_.size() ? size_t(outcomeBegin_[size_t(k)]) : outcomes_.size();
    return int32_t(end) - outcomeBegin_[size_t(k) - 1];
}

TSearchScore TSearchRecord::ScoreAt(int32_t node, int32_t k) const
{
    if (node < 0 || node >= count_)
        return {};
    // For a node scored at steps 2 and 5, step 4 skips the newer score and returns that of step 2;
    // step 1 finds none and returns zeros with parent -1.
    for (int32_t c = newest_[size_t(node)]; c >= 0; c = changes_[size_t(c)].Older)
        if (changes_[size_t(c)].Step <= k)
            return changes_[size_t(c)].Score;
    return {};
}

// Tells apart what ScoreAt cannot: the start's score is all zeros with parent -1, just like that
// of a node not reached.
bool TSearchRecord::ReachedAt(int32_t node, int32_t k) const
{
    if (node < 0 || node >= count_)
        return false;
    for (int32_t c = newest_[size_t(node)]; c >= 0; c = changes_[size_t(c)].Older)
        if (changes_[size_t(c)].Step <= k)
            return true;
    return false;
}

std::vector<TOpenRow> OpenTable(const TSearchRecord& record, int32_t step, int32_t first, int32_t maxRows,
                                bool asking)
{
    std::vector<TOpenRow> rows;
    const int32_t count = record.OpenCountAt(step);
    if (count == 0 || maxRows <= 0)
        return rows;
    const int32_t* open = record.OpenAt(step);
    const int32_t next = record.NextAt(step);
    const int32_t nextF = record.ScoreAt(open[count - 1], step).F;
    // With 50 entries and 10 rows, a first of 45 becomes 40, which shows places 41 to 50. A list
    // shorter than maxRows starts at 0.
    first = std::clamp(first, 0, std::max(count - maxRows, 0));
    for (int32_t place = first; place < std::min(count, first + maxRows); ++place) {
        // The table runs against the list: place 0 is the last entry, the one the search takes
        // first.
        const int32_t node = open[count - 1 - place];
        TOpenRow row;
        row.Place = place + 1;
        row.Node = node;
        row.Score = record.ScoreAt(node, step);
        row.Next = !asking && place == 0 && node == next;
        row.TiesNext = !asking && next >= 0 && place > 0 && row.Score.F == nextF;
        rows.push_back(row);
    }
    return rows;
}

TRuleFigures RuleFigures(const TSearchRecord& record)
{
    // The path leaves out the start, so its size is the number of edges.
    return {record.Rule(), record.Expanded(), record.Found(), int32_t(record.Path().size()), record.Length()};
}

std::string CompareNote(const TSearchRecord* records, int32_t count)
{
    const std::string note = Tx("compare.note");
    // The first record answers for all, since a start, a goal and two nodes depend on the plate
    // and not on the rule. The count is tested first, so an empty array is never read.
    if (count == 0 || !records[0].Ran())
        return Tx("compare.no-search");
    int32_t best = -1;
    // Only searches that found the goal compete; the Length of -1 of the others would otherwise
    // win as the shortest.
    for (int32_t i = 0; i < count; ++i)
        if (records[i].Found() && (best < 0 || records[i].Length() < best))
            best = records[i].Length();
    if (best < 0)
        return Tx("compare.none-found", {note});
    std::string longer;
    for (int32_t i = 0; i < count; ++i) {
        if (!records[i].Found() || records[i].Length() == best)
            continue;
        // The text so far goes in as the first figure of the next one, so the sentence grows by
        // one rule each turn. Lengths 120, 120 and 150 name only the third rule, against 120.
        longer = Tx(longer.empty() ? "compare.longer-first" : "compare.longer-more",
                    {longer.empty() ? note : longer, SearchRuleCaption(records[i].Rule()),
                     std::to_string(records[i].Length()), std::to_string(best)});
    }
    return longer.empty() ? Tx("compare.all-same", {note}) : Tx("compare.longer-end", {longer});
}

// ---- The script's lines ----------------------------------------------------------

namespace {
void AppendList(std::string& s, const char* word, const std::vector<int32_t>& list)
{
    // An empty list still gives its line, the bare word, so the script's output has the same three
    // lines whether or not a path was found.
    s += word;
    for (size_t i = 0; i < list.size(); ++i) {
        s += i == 0 ? ' ' : ',';
        s += std::to_string(list[i]);
    }
    s += '\n';
}
} // namespace

std::string SearchLines(const TSearchRecord& record)
{
    std::string s = "search rule=";
    s += SearchRuleName(record.Rule());
    s += " found=";
    s += record.Found() ? '1' : '0';
    s += " expanded=" + std::to_string(record.Expanded());
    s += " open=" + std::to_string(record.OpenCountAt(record.Expanded()));
    s += " length=";
    s += record.Found() ? std::to_string(record.Length()) : std::string("-");
    s += '\n';
    AppendList(s, "order", record.Order());
    AppendList(s, "path", record.Path());
    return s;
}

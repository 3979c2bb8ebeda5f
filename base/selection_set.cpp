/*
 * Keeps one state per entry: 0 is unselected, 1 selected, 2 selected and also marked as second.
 * Only a selected entry can get the second mark, and deselecting it removes the mark. The counts
 * of selected and second entries are stored beside the states, so code that writes a state must
 * update them too; Resize has them recounted by Adjust. lastSel_ and lastSec_ serve as the
 * starting point when a range call passes -1 as its anchor. The methods for single entries expect
 * an index from 0 to count_ - 1.
 */
#include "base/selection_set.h"

#include <algorithm>
#include <cstring>

XSelect::XSelect() = default;

XSelect::XSelect(int n) : count_(n <= 0 ? 1 : n)
{
    states_ = new char[count_];
    std::memset(states_, 0, count_);
}

XSelect::XSelect(const XSelect& other)
    : lastSel_(other.lastSel_), selCount_(other.selCount_), lastSec_(other.lastSec_),
      secCount_(other.secCount_), count_(other.count_)
{
    if (other.states_) {
        states_ = new char[count_];
        std::memcpy(states_, other.states_, count_);
    }
}

XSelect& XSelect::operator=(const XSelect& other)
{
    if (this != &other) {
        // The new array is allocated before anything changes, so a failing new leaves this object
        // as it was.
        char* s = nullptr;
        if (other.states_) {
            s = new char[other.count_];
            std::memcpy(s, other.states_, other.count_);
        }
        delete[] states_;
        states_ = s;
        lastSel_ = other.lastSel_;
        selCount_ = other.selCount_;
        lastSec_ = other.lastSec_;
        secCount_ = other.secCount_;
        count_ = other.count_;
    }
    return *this;
}

XSelect::~XSelect()
{
    delete[] states_;
}

int XSelect::FirstSelected() const
{
    return NextSelected(-1);
}

int XSelect::NextSelected(int i) const
{
    // -1 is the valid start value and begins the search at entry 0; anything lower finds nothing.
    if (i + 1 < 0) return -1;
    for (int k = i + 1; k < count_; ++k)
        if (states_[k]) return k;
    return -1;
}

// Counts the selected entries up to and including i, minus one. With states 1 0 2, entry 2 gives
// 1; the unselected entry 1 gives 0, the index of the selected one before it.
int XSelect::SelIndex(int i) const
{
    if (i < 0) return -1;
    int n = 0;
    for (int k = 0; k <= i && k < count_; ++k)
        if (states_[k]) ++n;
    return n - 1;
}

int XSelect::SecIndex(int i) const
{
    if (i < 0) return -1;
    int n = 0;
    for (int k = 0; k <= i && k < count_; ++k)
        if (states_[k] > 1) ++n;
    return n - 1;
}

bool XSelect::Select(int i, bool on)
{
    if (on) {
        if (!states_[i]) {
            states_[i] = 1;
            ++selCount_;
            lastSel_ = i;
        }
        return true;
    }
    if (states_[i]) {
        // A second entry counts in both totals, so both have to go down.
        if (states_[i] == 2) {
            --secCount_;
            if (lastSec_ == i) lastSec_ = -1;
        }
        states_[i] = 0;
        --selCount_;
        if (lastSel_ == i) lastSel_ = -1;
    }
    return false;
}

bool XSelect::Second(int i, bool on)
{
    if (on) {
        if (states_[i] == 1) {
            states_[i] = 2;
            ++secCount_;
            lastSec_ = i;
        }
        // False for an unselected entry, which stays at 0.
        return states_[i] == 2;
    }
    if (states_[i] == 2) {
        states_[i] = 1;
        --secCount_;
    }
    return false;
}

bool XSelect::ToggleSelect(int i)
{
    switch (states_[i]) {
    case 2:
        --secCount_;
        if (lastSec_ == i) lastSec_ = -1;
        [[fallthrough]];
    case 1:
        states_[i] = 0;
        --selCount_;
        if (lastSel_ == i) lastSel_ = -1;
        return false;
    default:
        states_[i] = 1;
        ++selCount_;
        return true;
    }
}

bool XSelect::ToggleSecond(int i)
{
    if (states_[i] == 2) {
        states_[i] = 1;
        --secCount_;
        if (lastSec_ == i) lastSec_ = -1;
        return false;
    }
    if (states_[i] == 1) {
        states_[i] = 2;
        ++secCount_;
        return true;
    }
    return false;
}

void XSelect::Unselect()
{
    if (states_) std::memset(states_, 0, count_);
    selCount_ = secCount_ = 0;
    lastSel_ = lastSec_ = -1;
}

void XSelect::Unsecond()
{
    for (int k = 0; k < count_; ++k)
        if (states_[k] == 2) states_[k] = 1;
    secCount_ = 0;
    lastSec_ = -1;
}

int XSelect::SelectAll()
{
    // When everything is selected already, 0 reports no change and second marks survive; otherwise
    // they are lost and the full count is returned, not the number of newly selected entries.
    if (selCount_ == count_) return 0;
    if (states_) std::memset(states_, 1, count_);
    selCount_ = count_;
    secCount_ = 0;
    lastSec_ = -1;
    return count_;
}

int XSelect::UnselectAll()
{
    if (selCount_ == 0) return 0;
    int was = selCount_;
    std::memset(states_, 0, count_);
    selCount_ = secCount_ = 0;
    lastSec_ = -1;
    return was;
}

int XSelect::SecondAll()
{
    if (secCount_ == count_) return 0;
    for (int k = 0; k < count_; ++k)
        if (states_[k]) states_[k] = 2;
    // Unselected entries were passed over, so the second count equals the selected count: 3
    // selected of 5 give 3.
    secCount_ = selCount_;
    return secCount_;
}

int XSelect::UnsecondAll()
{
    if (secCount_ == 0) return 0;
    int was = secCount_;
    for (int k = 0; k < count_; ++k)
        if (states_[k] == 2) states_[k] = 1;
    secCount_ = 0;
    return was;
}

void XSelect::Resize(int n)
{
    if (n <= 0) n = 1;
    if (n == count_) return;
    char* s = new char[n];
    std::memset(s, 0, n);
    if (states_) std::memcpy(s, states_, std::min(count_, n));
    delete[] states_;
    states_ = s;
    count_ = n;
    // Shrinking may cut off counted entries: 1 0 2 0 1 resized to 3 leaves 1 0 2, with two
    // selected and one second.
    Adjust();
}

// Rebuilds counts and last indices from the states alone; the last indices become the highest
// matching entries, whatever was selected most recently.
void XSelect::Adjust()
{
    selCount_ = secCount_ = 0;
    lastSel_ = lastSec_ = -1;
    for (int k = 0; k < count_; ++k) {
        if (states_[k]) {
            ++selCount_;
            lastSel_ = k;
        }
        if (states_[k] == 2) {
            ++secCount_;
            lastSec_ = k;
        }
    }
}

void XSelect::selectOnly(int i)
{
    Unselect();
    states_[i] = 1;
    selCount_ = 1;
    lastSel_ = i;
}

int XSelect::ExtentSelect(int i, int modifier)
{
    // Has to be handled before the switch, which would use -1 as an array index. It clears the
    // selection and returns how many entries were selected.
    if (i == -1) {
        if (selCount_ == 0) return 0;
        int was = selCount_;
        std::memset(states_, 0, count_);
        selCount_ = secCount_ = 0;
        lastSec_ = -1;
        return was;
    }
    // First toggles the entry, Second adds it to the selection, Shift does nothing. ShiftFirst
    // selects it alone but leaves the selection as it is when the entry is already part of it. The
    // result is 0 when nothing changed.
    switch (modifier) {
    case XSelectModifier::First:
        ToggleSelect(i);
        return 1;
    case XSelectModifier::ShiftFirst:
        if (states_[i]) return 0;
        selectOnly(i);
        return 1;
    case XSelectModifier::Second:
        if (states_[i]) return 0;
        states_[i] = 1;
        ++selCount_;
        lastSel_ = i;
        return 1;
    case XSelectModifier::Shift:
        return 0;
    default:
        if (selCount_ == 1 && states_[i]) return 0;
        selectOnly(i);
        return 1;
    }
}

int XSelect::SelectRange(int anchor, int i)
{
    if (i < 0) return 0;
    if (anchor == -1) {
        anchor = lastSel_;
        if (anchor == -1) {
            if (selCount_ == 1 && states_[i]) return 0;
            selectOnly(i);
            return 1;
        }
    }
    if (anchor < 0) return 0;
    // The ends may come in either order: anchor 5 and i 2 select 2 to 5, four entries. Both must
    // lie inside the array, because the count is taken from the bounds. lastSel_ stays, so with
    // anchor -1 ranges turn around one entry: from 3, a call with 6 selects 3 to 6 and a following
    // one with 1 selects 1 to 3.
    const int lo = std::min(anchor, i), hi = std::max(anchor, i);
    bool changed = false;
    for (int k = 0; k < count_; ++k) {
        const char s = (k >= lo && k <= hi) ? 1 : 0;
        if (states_[k] != s) {
            states_[k] = s;
            changed = true;
        }
    }
    selCount_ = hi - lo + 1;
    secCount_ = 0;
    lastSec_ = -1;
    return changed ? 1 : 0;
}

// Selects from the given entry to the end for a positive direction, otherwise from the start up to
// it; -1 clears all. The result is the sign of the first difference: -1 if that entry's state
// rose, 1 if it fell, 0 if none changed. States 0 1 1 0 with from 2 and direction 1 become 0 0 1 1
// and return 1, as entry 1 fell first.
int XSelect::SelectAll(int from, int direction)
{
    int result = 0;
    int sel = 0;
    for (int k = 0; k < count_; ++k) {
        char s = 0;
        if (from != -1) s = (direction > 0 ? k >= from : k <= from) ? 1 : 0;
        sel += s;
        if (result == 0 && states_[k] != s) result = states_[k] < s ? -1 : 1;
        states_[k] = s;
    }
    // The counts and last indices follow the new states, so the invariants hold
    // whatever from is.
    selCount_ = sel;
    secCount_ = 0;
    lastSec_ = -1;
    if (lastSel_ >= 0 && lastSel_ < count_ && !states_[lastSel_]) lastSel_ = -1;
    return result;
}

int XSelect::ExtentSecond(int i, int modifier)
{
    if (modifier == XSelectModifier::Shift) return SecondRange(-1, i);
    if (modifier == XSelectModifier::First) {
        ToggleSecond(i);
        return 1;
    }
    if (secCount_ == 1 && states_[i] == 2) return 0;
    Unsecond();
    // If the entry is not selected, the other marks are gone and none is set.
    if (states_[i] == 1) {
        states_[i] = 2;
        secCount_ = 1;
        lastSec_ = i;
    }
    return 1;
}

int XSelect::SecondRange(int anchor, int i)
{
    if (anchor == -1) {
        anchor = lastSec_;
        if (anchor == -1) {
            Unsecond();
            if (states_[i] == 1) {
                states_[i] = 2;
                secCount_ = 1;
                lastSec_ = i;
            }
            return 1;
        }
    }
    // Clears the marks without calling Unsecond, which would also reset lastSec_, the start of the
    // next range.
    for (int k = 0; k < count_; ++k)
        if (states_[k] == 2) states_[k] = 1;
    const int lo = std::max(0, std::min(anchor, i)), hi = std::min(count_ - 1, std::max(anchor, i));
    int n = 0;
    // Only selected entries in the range are marked: 1 0 1 1 with anchor 0 and i 2 becomes 2 0 2 1
    // and returns 2.
    for (int k = lo; k <= hi; ++k)
        if (states_[k]) {
            states_[k] = 2;
            ++n;
        }
    secCount_ = n;
    return n;
}

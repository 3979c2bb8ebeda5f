#pragma once
// Selection state of a numbered list of items on two levels: an item can be
// selected, and a selected item can be second-selected in addition. The
// mouse-driven operations follow the usual click rules from the modifier
// word of a mouse event and report whether anything may have changed.

namespace XSelectModifier {
constexpr int Shift = 0x1000;
constexpr int First = 0x2000;
constexpr int ShiftFirst = 0x3000;
constexpr int Second = 0x4000;
} // namespace XSelectModifier

class XSelect
{
public:
    XSelect();
    explicit XSelect(int n);
    XSelect(const XSelect& other);
    XSelect& operator=(const XSelect& other);
    virtual ~XSelect();

    bool Selected(int i) const { return states_[i] != 0; }
    bool Seconded(int i) const { return states_[i] > 1; }
    int SelCount() const { return selCount_; }
    int SecCount() const { return secCount_; }
    int Count_() const { return count_; }
    const char* GetSelect() const { return states_; }
    int FirstSelected() const;
    int NextSelected(int i) const;
    int SelIndex(int i) const;
    int SecIndex(int i) const;

    bool Select(int i, bool on);
    bool Second(int i, bool on);
    bool ToggleSelect(int i);
    bool ToggleSecond(int i);

    void Unselect();
    void Unsecond();
    int SelectAll();
    int UnselectAll();
    int SecondAll();
    int UnsecondAll();
    void Resize(int n);

    int ExtentSelect(int i, int modifier);
    int SelectRange(int anchor, int i);
    int SelectAll(int from, int direction);
    int ExtentSecond(int i, int modifier);
    int SecondRange(int anchor, int i);

    int LastSelected() const { return lastSel_; }
    int LastSecond() const { return lastSec_; }

protected:
    void Adjust();

private:
    void selectOnly(int i);

    char* states_ = nullptr;
    int lastSel_ = -1;
    int selCount_ = 0;
    int lastSec_ = -1;
    int secCount_ = 0;
    int count_ = 0;
};

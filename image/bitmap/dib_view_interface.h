#pragma once
// View interfaces that keep the picture of a view as a PackedDIB: built
// lazily on paint, dropped on resizing, zoom changes and invalidation, and
// shifted in memory with only the uncovered bands rebuilt when the view
// scrolls by at most half its size. SingleDIBViewInterface keeps one
// picture of one image (and builds the overview map); MultiDIBViewInterface
// one picture per channel, or one combined picture.

#include "image/bitmap/output_view.h"
#include "image/bitmap/packed_dib.h"

#include <memory>
#include <vector>

// The size of an overview-map thumbnail of a data rectangle: the data
// scaled by a power of two until its larger side is about 100 pixels (at
// least 1 by 1, at most 32,767), before any turn of the view.
SV::T_SIZE<int32_t> ViewMapThumbnailSize(const SV::T_RECTANGLE<int32_t>& full);

class DIBViewInterface : public OutputViewInterface
{
public:
    explicit DIBViewInterface(OutputView& view);
    ~DIBViewInterface() override;

    virtual void InvalidateDIB() = 0;
    virtual void RebuildDIB() = 0;

    // Called with the XOutput after the picture is painted.
    void AddPaintHdl(const SV::Link& link);
    // Removes every equal link.
    void RemovePaintHdl(const SV::Link& link);
    bool IsBusy() const { return m_busy; }

    // The device rectangle of the raw pixels under deviceRect, grown by the
    // integer part of zoom / 2 (left and top by it, right and bottom by one
    // less); the pixels in *raw. Empty when none. For the output's device
    // data rectangle this is where the view's picture lies and what it shows.
    SV::T_RECTANGLE<short> DeviceOfPixels(const XOutput& output,
                                          const SV::T_RECTANGLE<short>& deviceRect,
                                          SV::T_RECTANGLE<int32_t>* raw) const;

protected:
    void CallPaintHdls(XOutput& output);
    // The device offset the raw work rectangle moved by since 'before'.
    SV::T_POINT<int32_t> DeviceShift(const XOutput& output,
                                     const SV::T_RECTANGLE<int32_t>& before) const;

    bool m_busy = false;
    std::vector<SV::Link> m_paintHdls;
};

class SingleDIBViewInterface : public DIBViewInterface
{
public:
    explicit SingleDIBViewInterface(OutputView& view);
    ~SingleDIBViewInterface() override;

    int32_t scrollHandling(XScroller* scroller) override;
    void resizeScroller(const SV::T_POINT<int32_t>& centre,
                        const SV::T_RECTANGLE<int32_t>& rawRect) override;
    void Paint(SV::Window* window, const SV::T_RECTANGLE<short>& deviceRect) override;
    void InvalidateDIB() override;
    void RebuildDIB() override;

    // The picture of the visible part of deviceRect (null when none).
    virtual PackedDIB* BuildDIB(const SV::T_RECTANGLE<short>& deviceRect);
    virtual PackedDIB* CreateDIB(const SV::T_RECTANGLE<int32_t>& rawRect,
                                 const SV::T_RECTANGLE<short>& deviceRect,
                                 short rotation) const = 0;

    // The whole image at a power-of-two scale near 100 pixels.
    PackedDIB* CreateViewMapDIB();
    const PackedDIB* GetDIB() const { return m_dib.get(); }

protected:
    // The picture moved with the view by (dx, dy) device pixels; false when
    // no picture remains.
    bool ScrollDIB(short dx, short dy);

    std::unique_ptr<PackedDIB> m_dib;
};

class MultiDIBViewInterface : public DIBViewInterface
{
public:
    using SmartDIB = std::shared_ptr<PackedDIB>;

    // The pictures of the view: entry i the picture of channel i, or the
    // combined picture of the channels where it was added as one.
    class DIB
    {
    public:
        // The picture of the channel at the entry's position.
        void AddDIB(const SmartDIB& dib)
        {
            m_dibs.push_back(dib);
            m_combined.push_back(false);
        }
        void AddOverlaidDIB(const SmartDIB& dib)
        {
            m_dibs.push_back(dib);
            m_combined.push_back(true);
        }
        void RemoveDIB(size_t index)
        {
            if (index >= m_dibs.size()) return;
            m_dibs.erase(m_dibs.begin() + long(index));
            m_combined.erase(m_combined.begin() + long(index));
        }
        void Resize(size_t count)
        {
            m_dibs.resize(count);
            m_combined.resize(count, false);
        }
        void Clear()
        {
            m_dibs.clear();
            m_combined.clear();
        }
        size_t size() const { return m_dibs.size(); }
        bool HasEntries() const { return !m_dibs.empty(); }
        bool IsOverlaid(size_t i) const { return i < m_combined.size() && m_combined[i]; }
        SmartDIB& operator[](size_t i) { return m_dibs[i]; }
        const SmartDIB& operator[](size_t i) const { return m_dibs[i]; }

    private:
        std::vector<SmartDIB> m_dibs;
        std::vector<bool> m_combined;
    };

    explicit MultiDIBViewInterface(OutputView& view);
    ~MultiDIBViewInterface() override;

    int32_t scrollHandling(XScroller* scroller) override;
    void resizeScroller(const SV::T_POINT<int32_t>& centre,
                        const SV::T_RECTANGLE<int32_t>& rawRect) override;
    void Paint(SV::Window* window, const SV::T_RECTANGLE<short>& deviceRect) override;
    void InvalidateDIB() override;

    virtual void PaintChannel(int32_t channel, SV::Window* window,
                              const SV::T_RECTANGLE<short>& deviceRect);
    virtual void PaintOverlays(SV::Window* window, int32_t channel);
    virtual void ActivateChannel(SV::Window* window, int32_t channel);
    virtual XOutput& GetChannelOutput(int32_t channel);
    virtual PackedDIB* BuildOverlaidDIB(const SV::T_RECTANGLE<short>& deviceRect) = 0;
    virtual PackedDIB* BuildChannelDIB(int32_t channel,
                                       const SV::T_RECTANGLE<short>& deviceRect) = 0;

    void InvalidateChannelDIB(int32_t channel);
    const DIB& GetDIBs() const { return m_dibs; }

protected:
    // Every picture moved with the view by (dx, dy) device pixels, each
    // rebuilt as what it is (a channel's or the combined picture) where it
    // cannot be shifted.
    void ScrollDIB(short dx, short dy);

    DIB m_dibs;

private:
    // One picture moved by (dx, dy); false when it must be rebuilt whole.
    template <class Build>
    bool ShiftPicture(PackedDIB& dib, const XOutput& output, short dx, short dy, Build build);
};

#pragma once
// The document window of multi-channel images: one picture like its base
// (single mode) or one picture per channel in a grid of child windows
// (tiled mode). The channel windows hand every event to this window, which
// passes it to the document with the channel's index. The window's output
// interface is a MultiDIBViewInterface in both modes.

#include "image/output/window/output_doc_window.h"
#include "platform/sv/geometry.h"
#include "platform/sv/window.h"

#include <cstdint>
#include <memory>
#include <vector>

class MultiDIBViewInterface;

class MultipleOutputDocWin : public OutputDocWindow
{
public:
    class ChannelWindow : public SV::Window
    {
    public:
        ChannelWindow(SV::Window* parent, long channelIndex);
        ~ChannelWindow() override;

        long GetChannelIndex() const { return m_channelIndex; }

        void MouseMove(const SV::MouseEvent& event) override;
        void MouseButtonDown(const SV::MouseEvent& event) override;
        void MouseButtonUp(const SV::MouseEvent& event) override;
        void MouseWheel(const SV::WheelEvent& event) override;
        void KeyInput(const SV::KeyEvent& event) override;
        void Paint(const SV::T_RECTANGLE<short>& rect) override;

    private:
        MultipleOutputDocWin* Owner() const;

        long m_channelIndex;
    };
    using ChannelWindows = std::vector<std::shared_ptr<ChannelWindow>>;

    MultipleOutputDocWin(OutputDoc* document, XData& data, const SV::String& name);
    ~MultipleOutputDocWin() override;

    void MouseMove(const SV::MouseEvent& event) override;
    void MouseButtonDown(const SV::MouseEvent& event) override;
    void MouseButtonUp(const SV::MouseEvent& event) override;
    void Paint(const SV::T_RECTANGLE<short>& rect) override;
    void Resize() override;
    void InvalidateDocWin() override;
    // Where the one picture shows them; the tiles all.
    void InvalidateDocWinRaw(const std::vector<SV::T_RECTANGLE<int32_t>>& raw) override;
    void UpdateDocWin() override;
    void PaintOverlays() override;

    bool IsTiled() const;
    // Whether window is the channel window at index (a valid index).
    bool IsChannelWindow(long index, SV::Window* window) const;
    ChannelWindows::iterator begin() { return m_channelWindows.begin(); }
    ChannelWindows::iterator end() { return m_channelWindows.end(); }
    MultiDIBViewInterface* getOutputInterface() const;

    void DoPaint(ChannelWindow* window, const SV::T_RECTANGLE<short>& rect);
    void DoActivate(ChannelWindow* window);
    void InvalidateChannelWindow(long index);
    // Places the visible channel windows in the grid of tiles.
    void ResizeChannelWindows();

    void SetTiles(const SV::T_SIZE<short>& tiles) { m_tiles = tiles; }
    const SV::T_SIZE<short>& GetTiles() const { return m_tiles; }
    void SetTileGap(const SV::T_SIZE<short>& gap) { m_tileGap = gap; }
    const SV::T_SIZE<short>& GetTileGap() const { return m_tileGap; }
    ChannelWindows& GetChannelWindows() { return m_channelWindows; }

protected:
    SV::T_SIZE<short> m_tiles{1, 1};
    SV::T_SIZE<short> m_tileGap{0, 0};
    ChannelWindows m_channelWindows;
};

#pragma once
// A splitter bar in 3D colours with two jump buttons that collapse one side
// of a split window and bring it back. The saved position is kept per mille
// of the drag range, so a restore after a resize lands proportionally.

#include "platform/sv/splitter.h"

#include <cstdint>
#include <memory>

class Splitter3D : public SV::Splitter
{
public:
    class JumpButton : public SV::Window
    {
    public:
        using Handler = void (Splitter3D::*)(JumpButton*);
        JumpButton(Splitter3D* owner, Handler handler, int32_t arrow);
        void MouseButtonDown(const SV::MouseEvent& event) override;
        void Paint(const SV::T_RECTANGLE<short>& rect) override;
        void SetArrow(int32_t arrow) { m_arrow = arrow; }
        int32_t GetArrow() const { return m_arrow; }

    private:
        Splitter3D* m_owner;
        Handler m_handler;
        int32_t m_arrow;
    };

    // buttons bit 0 shows the up button, bit 1 the down button.
    Splitter3D(SV::Window* parent, unsigned short style, int buttons);
    ~Splitter3D() override;

    void JumpUp();
    void JumpDown();
    void Restore();
    int32_t GetSavedPosition() const { return m_saved; }
    int32_t GetState() const { return m_state; }
    JumpButton& GetUpButton() { return *m_up; }
    JumpButton& GetDownButton() { return *m_down; }

protected:
    void Resize() override;
    void Paint(const SV::T_RECTANGLE<short>& rect) override;
    void Split() override;

private:
    void OnJumpUp(JumpButton* button);
    void OnJumpDown(JumpButton* button);
    int32_t RangeStart() const;
    int32_t RangeEnd() const;
    int32_t Extent() const;
    void SavePosition();

    std::unique_ptr<JumpButton> m_up;
    std::unique_ptr<JumpButton> m_down;
    int32_t m_saved = -1;
    int32_t m_state = 0;
};

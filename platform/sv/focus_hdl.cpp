#include "platform/sv/focus_hdl.h"

#include "platform/sv/window.h"

#include <QApplication>
#include <QPainter>
#include <QPen>
#include <QPointer>
#include <QWidget>

namespace SV {

namespace {

constexpr const char* kMarkName = "svFocusMark";

bool IsWithin(const QWidget* widget, const QWidget* root)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w == root) return true;
    return false;
}

// The dotted rectangle over the window; it lets the mouse through.
class FocusMark : public QWidget
{
public:
    explicit FocusMark(QWidget* parent) : QWidget(parent)
    {
        setObjectName(kMarkName);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QPen pen(palette().color(QPalette::WindowText));
        pen.setStyle(Qt::DotLine);
        pen.setWidth(0);
        painter.setPen(pen);
        painter.drawRect(0, 0, width() - 1, height() - 1);
    }
};

FocusMark* MarkOf(const Window& window)
{
    QWidget* widget = window.ImplGetWidget();
    return widget ? widget->findChild<FocusMark*>(kMarkName, Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

// Watches the application's focus changes: the window gains the focus when
// it or one of its parts (the line of a spin field) takes it from outside,
// and loses it when the focus goes outside.
class FocusHdl::Filter : public QObject
{
public:
    Filter(Window& window, const Link& getFocus, const Link& loseFocus)
        : mpWindow(&window), mpWidget(window.ImplGetWidget()), maGet(getFocus), maLose(loseFocus)
    {
        if (qApp)
            QObject::connect(qApp, &QApplication::focusChanged, this,
                             [this](QWidget* old, QWidget* now) { Changed(old, now); });
    }

private:
    // A handler of an earlier watcher may have moved the focus on already:
    // a change that no longer holds is not reported.
    void Changed(QWidget* old, QWidget* now)
    {
        if (!mpWidget) return;
        const bool had = old && IsWithin(old, mpWidget);
        const bool has = now && IsWithin(now, mpWidget);
        const bool holds = IsWithin(QApplication::focusWidget(), mpWidget);
        if (has && !had && holds)
            maGet.Call(mpWindow);
        else if (had && !has && !holds)
            maLose.Call(mpWindow);
    }

    Window* mpWindow;
    QPointer<QWidget> mpWidget;
    Link maGet;
    Link maLose;
};

FocusHdl::FocusHdl(Window& window, const Link& getFocus, const Link& loseFocus)
    : mpFilter(std::make_unique<Filter>(window, getFocus, loseFocus))
{
}

FocusHdl::~FocusHdl() = default;

void ShowFocusMark(Window& window, const T_RECTANGLE<short>& rect)
{
    QWidget* widget = window.ImplGetWidget();
    if (!widget || rect.IsEmpty()) return;
    FocusMark* mark = MarkOf(window);
    if (!mark) mark = new FocusMark(widget);
    mark->setGeometry(rect.Left(), rect.Top(), rect.GetWidth(), rect.GetHeight());
    mark->raise();
    mark->show();
}

void HideFocusMark(Window& window)
{
    if (FocusMark* mark = MarkOf(window)) mark->hide();
}

bool IsFocusMarkShown(const Window& window)
{
    const FocusMark* mark = MarkOf(window);
    return mark && !mark->isHidden();
}

T_RECTANGLE<short> GetFocusMarkRect(const Window& window)
{
    const FocusMark* mark = MarkOf(window);
    if (!mark || mark->isHidden()) return T_RECTANGLE<short>();
    const QRect r = mark->geometry();
    return T_RECTANGLE<short>(short(r.left()), short(r.top()), short(r.right()), short(r.bottom()));
}

} // namespace SV

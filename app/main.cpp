#include "platform/sv/application.h"
#include "platform/sv/sv_string.h"
#include "platform/sv/svmain.h"
#include "platform/sv/window.h"

namespace {

// Until the application framework provides the program's application
// object: an empty MDI main window that runs until it is closed.
class StartApp : public SV::MDIApplication
{
public:
    void Main(int, char**) override
    {
        SetAppName(SV::String("Vexa"));
        SV::WorkWindow aWin(nullptr, SV::WB_STDWORK);
        aWin.SetText(SV::String("Vexa"));
        aWin.SetSizePixel(SV::T_SIZE<short>(1024, 720));
        aWin.Show();
        Execute();
    }
};

StartApp aApp;

} // namespace

int main(int argc, char** argv)
{
    return SV::ApplicationMain(argc, argv);
}

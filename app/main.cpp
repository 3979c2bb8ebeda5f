#include "platform/sv/svmain.h"

int main(int argc, char** argv)
{
    return SV::RunEmptyMainWindow(argc, argv, "Vexa");
}

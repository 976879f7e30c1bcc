#include "app/VarnokApp.h"
#include "framework/AfxMessageBox.h"
#include "framework/CWinApp.h"
#include "platform/FileSystem.h"
#include "ui/resources/Templates.h"

// The one application object, as the framework expects it.
CVarnokApp theApp;

int main(int argc, char** argv) {
    RegisterVarnokResources();
    {
        const auto fs = CreatePlatformFileSystem();
        theApp.m_strOptionMarkers = fs->OptionMarkers();
        AfxSetNameSeparator(fs->Separator());  // -X refuses a name that holds one
    }
    return AfxWinMain(argc, argv, theApp);
}

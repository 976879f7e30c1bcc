#include "ui/VarnokDlg.h"

#include "framework/AfxMessageBox.h"
#include "framework/HtmlHelp.h"
#include "ui/AboutDlg.h"
#include "ui/HelpIds.h"
#include "ui/resource.h"

namespace {
std::unique_ptr<FileSystem> OwnIfMissing(FileSystem* fs) { return fs ? nullptr : CreatePlatformFileSystem(); }

const MessageMapEntry<CVarnokDlg> kMessageMap[] = {
    {WM_SYSCOMMAND, 0, 0,
     [](CVarnokDlg& d, WPARAM w, LPARAM l) -> LRESULT {
         d.OnSysCommand(static_cast<UINT>(w), l);
         return 0;
     }},
    {WM_PAINT, 0, 0,
     [](CVarnokDlg& d, WPARAM, LPARAM) -> LRESULT {
         d.OnPaint();
         return 0;
     }},
    {WM_QUERYDRAGICON, 0, 0,
     [](CVarnokDlg& d, WPARAM, LPARAM) -> LRESULT { return reinterpret_cast<LRESULT>(d.OnQueryDragIcon()); }},
    {WM_NOTIFY, NM_DBLCLK, IDC_FOLDERS,
     [](CVarnokDlg& d, WPARAM, LPARAM l) -> LRESULT {
         LRESULT result = 0;
         d.OnDblclkFolders(reinterpret_cast<NMHDR*>(l), &result);
         return result;
     }},
    {WM_COMMAND, BN_CLICKED, IDC_DELETE,
     [](CVarnokDlg& d, WPARAM, LPARAM) -> LRESULT {
         d.OnDelete();
         return 0;
     }},
    {WM_DROPFILES, 0, 0,
     [](CVarnokDlg& d, WPARAM w, LPARAM) -> LRESULT {
         d.OnDropFiles(reinterpret_cast<HDROP>(w));
         return 0;
     }},
    {WM_HELP, 0, 0,
     [](CVarnokDlg& d, WPARAM, LPARAM l) -> LRESULT { return d.OnHelpInfo(reinterpret_cast<HELPINFO*>(l)); }},
};
}  // namespace

CVarnokDlg::CVarnokDlg(CDialog* pParent, FileSystem* fs)
    : CDialog(IDD_MAIN, pParent), m_hIcon(AfxLoadIcon(IDR_MAINFRAME)), m_ownedFs(OwnIfMissing(fs)),
      m_fs(fs ? *fs : *m_ownedFs) {
    AfxSetNameSeparator(m_fs.Separator());  // names in messages are escaped by the file system's rules
}

CVarnokDlg::~CVarnokDlg() { m_bmpDelete.DeleteObject(); }

bool CVarnokDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    return DispatchMessageMap(*this, kMessageMap, message, wParam, lParam, pResult);
}

void CVarnokDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Check(pDX, IDC_SUBDIRS, m_bSubDirs);
    DDX_Check(pDX, IDC_PROMPT, m_bPrompt);
    DDX_Check(pDX, IDC_LASTACCESS, m_bLastAccess);
    DDX_Check(pDX, IDC_DELETEDIRS, m_bDeleteDirs);
    DDX_Text(pDX, IDC_DAYS, m_strDays);
    DDV_MaxChars(pDX, m_strDays, 4);
    // The status line shows the path as every message shows a name; it is never read back.
    if (!pDX->m_bSaveAndValidate) SetDlgItemText(IDC_STATUS, AfxMessageName(m_strPath));
    DDX_Text(pDX, IDC_FILETYPE, m_strFileType);
    DDX_Check(pDX, IDC_READONLY, m_bReadOnly);
}

BOOL CVarnokDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    m_bmpDelete.LoadBitmap(IDB_DELETE);
    m_pWindow->SetButtonBitmap(IDC_DELETE, m_bmpDelete.GetResourceId());

    if (m_pWindow->HasSystemMenu()) {
        CString strAboutMenu = AfxLoadString(IDS_ABOUTBOX);
        if (!strAboutMenu.IsEmpty()) {
            m_pWindow->AppendSystemMenuItem(0, CString());
            m_pWindow->AppendSystemMenuItem(IDM_ABOUTBOX, strAboutMenu);
        }
    }

    m_pWindow->SetSmallIcon(IDI_SMALL);
    m_pWindow->SetHelpPopups(kHelpPopups);  // what a screen reader tells of each control

    InitTree();
    // A quiet run whose start folder was found sweeps it next (app/QuietRun.cpp). Any
    // other run opens the window as usual: from now on a Delete is the user's, confirmed
    // and reported.
    if (m_startFound != StartFound::kFound) m_bQuiet = false;

    return TRUE;  // the framework focuses the first control, the tree
}

void CVarnokDlg::OnSysCommand(UINT nID, LPARAM) {
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg dlgAbout;
        dlgAbout.DoModal();
    }
}

// A minimised window is drawn by the window manager here, from the window's icon.
void CVarnokDlg::OnPaint() {}

HICON CVarnokDlg::OnQueryDragIcon() { return m_hIcon; }

BOOL CVarnokDlg::OnHelpInfo(HELPINFO* pHelpInfo) {
    HtmlHelpA(pHelpInfo->hItemHandle, kHelpPopups, HH_TP_HELP_WM_HELP, reinterpret_cast<std::uintptr_t>(kHelpIds));
    return TRUE;
}

// The controls of the main window, page by page: the members its layout table
// (main_layout.h) fills in, which the window's handlers use. Windows-free: only
// pointers to the layer's controls.
#pragma once

#include "interface/winlayer/layout_table.h"

namespace tarq::ui {

// General: the options on the left, the SMTP account on the right.
struct GeneralPage {
  Page* tab_general = nullptr;
  GroupBox* gb_Options = nullptr;
  LabelledEdit* e_Admin = nullptr;
  CheckBox* cb_Broadcast = nullptr;
  LabelledEdit* e_Trash = nullptr;
  CheckBox* cb_Archive = nullptr;
  LabelledEdit* e_ArchivePath = nullptr;
  Button* b_Browse = nullptr;
  LabelledEdit* e_ConnectionTimeOut = nullptr;
  LabelledEdit* e_Interval = nullptr;
  CheckBox* cb_Log = nullptr;
  Button* b_Export = nullptr;
  LabelledEdit* e_Sleep = nullptr;
  Button* b_Import = nullptr;
  GroupBox* gb_SMTP = nullptr;
  LabelledEdit* e_SMTPHost = nullptr;
  LabelledEdit* e_SMTPPort = nullptr;
  CheckBox* cb_SMTPSecure = nullptr;
  LabelledEdit* e_SMTPID = nullptr;
  LabelledEdit* e_SMTPPassword = nullptr;
  LabelledEdit* e_SMTPAgent = nullptr;
  LabelledEdit* e_SMTPHelo = nullptr;
  CheckBox* cb_SMTPUseEhlo = nullptr;
  CheckBox* cb_SMTPPipeline = nullptr;
};

// Lists: the list of lists with its buttons, and the pages of the selected list.
struct ListsPage {
  Page* tab_Lists = nullptr;
  Panel* p_Left = nullptr;
  TextListBox* lb_Lists = nullptr;
  Button* b_AddList = nullptr;
  Button* b_EditList = nullptr;
  Button* b_DeleteList = nullptr;
  Button* b_AddListLike = nullptr;
  PageControl* pc_List = nullptr;
};

struct ListPropertiesPage {
  Page* tab_ListProperties = nullptr;
  LabelledEdit* e_From = nullptr;
  CheckBox* cb_Auto = nullptr;
  CheckBox* cb_ReplyToList = nullptr;
};

struct PopPage {
  Page* tab_POP = nullptr;
  LabelledEdit* e_POPHost = nullptr;
  LabelledEdit* e_POPPort = nullptr;
  CheckBox* cb_MD5 = nullptr;
  LabelledEdit* e_POPID = nullptr;
  LabelledEdit* e_POPPassword = nullptr;
};

struct MembersPage {
  Page* tab_Members = nullptr;
  VirtualListBox* lb_Members = nullptr;
  Button* b_Add = nullptr;
  Button* b_Edit = nullptr;
  Button* b_Delete = nullptr;
};

struct ListMessagesPage {
  Page* tab_ListMessages = nullptr;
  LabelledEdit* e_JoinSubject = nullptr;
  LabelledEdit* e_JoinMessage = nullptr;
  LabelledEdit* e_UnjoinSub = nullptr;
  LabelledEdit* e_UnjoinMes = nullptr;
  LabelledEdit* e_ReplyTo = nullptr;
  CheckBox* cb_ReplyDown = nullptr;
};

struct OtherPage {
  Page* tab_Other = nullptr;
  Label* l_Signature = nullptr;
  Memo* m_Signature = nullptr;
  Label* l_RegInfo = nullptr;
  Memo* m_RegInfo = nullptr;
};

struct BannedPage {
  Page* tab_Banned = nullptr;
  TextListBox* lb_Banned = nullptr;
  Button* b_BannedAdd = nullptr;
  Button* b_BannedEdit = nullptr;
  Button* b_BannedDelete = nullptr;
};

// OK, Help, About and Cancel below the pages.
struct BottomRow {
  Panel* p_Bottom = nullptr;
  Button* b_OK = nullptr;
  Button* b_Help = nullptr;
  Button* b_About = nullptr;
  Button* b_Cancel = nullptr;
};

struct MainControls : GeneralPage,
                      ListsPage,
                      ListPropertiesPage,
                      PopPage,
                      MembersPage,
                      ListMessagesPage,
                      OtherPage,
                      BannedPage,
                      BottomRow {
  PageControl* pc_Main = nullptr;
};

}  // namespace tarq::ui

#include "main_layout.h"

namespace tarq::ui {
namespace {

using enum Kind;

// Geometry: {x, y, width, height} in pixels of a 96-DPI screen within the parent,
// scaled by the form to its screen. A labelled edit's row gives the edit; its label
// sits 3 pixels above it.
constexpr LayoutRow kMainLayout[] = {
    {"", "pc_Main", PageControl, "", "", {0, 0, 594, 384}},

    // General: two group boxes side by side.
    {"pc_Main", "tab_general", Page, "&General", "", {}},
    {"tab_general", "gb_Options", GroupBox, "Options", "", {8, 4, 281, 346}},
    {"gb_Options", "e_Admin", LabelledEdit, "Administrator's mail", "Mail address used by the administrator", {8, 38, 264, 21}},
    {"gb_Options", "cb_Broadcast", CheckBox, "Can broadcast", "The administrator can write to any list", {8, 64, 264, 17}},
    {"gb_Options", "e_Trash", LabelledEdit, "Trash address", "Address to use for trash mail", {8, 104, 264, 21}},
    {"gb_Options", "cb_Archive", CheckBox, "Archive letters", "Save all the incomming letters", {8, 130, 264, 17}},
    {"gb_Options", "e_ArchivePath", LabelledEdit, "Archive path", "Directory used to save the incomming letters", {8, 170, 239, 21}},
    {"gb_Options", "b_Browse", Button, "...", "Browse", {247, 168, 25, 25}},
    {"gb_Options", "e_ConnectionTimeOut", LabelledEdit, "Timeout", "Timeout for TCP/IP connections (in seconds)", {8, 218, 128, 21}},
    {"gb_Options", "e_Interval", LabelledEdit, "Interval", "Interval in seconds between two list checkings", {144, 218, 128, 21}},
    {"gb_Options", "cb_Log", CheckBox, "Log", "Log all the events to a text file", {8, 250, 128, 17}},
    {"gb_Options", "b_Export", Button, "Export settings", "Export the program settings", {144, 246, 120, 25}, kHidden},
    {"gb_Options", "e_Sleep", LabelledEdit, "Sleep time", "Time in seconds for the application to sleep", {8, 300, 128, 21}},
    {"gb_Options", "b_Import", Button, "&Import settings", "Import the program settings", {144, 298, 120, 25}, kHidden},

    {"tab_general", "gb_SMTP", GroupBox, "SMTP", "", {297, 4, 281, 346}},
    {"gb_SMTP", "e_SMTPHost", LabelledEdit, "Host", "Host name of the SMTP server", {8, 38, 264, 21}},
    {"gb_SMTP", "e_SMTPPort", LabelledEdit, "Port", "Port used for the SMTP connection  (std=25)", {8, 86, 81, 21}},
    {"gb_SMTP", "cb_SMTPSecure", CheckBox, "Authentication", "Check if the SMTP server needs authentication", {104, 88, 168, 17}},
    {"gb_SMTP", "e_SMTPID", LabelledEdit, "User name", "User name for authentication", {8, 134, 264, 21}},
    {"gb_SMTP", "e_SMTPPassword", LabelledEdit, "Password", "Password for authentication", {8, 182, 264, 21}, kPassword},
    {"gb_SMTP", "e_SMTPAgent", LabelledEdit, "Mailer agent", "Identifies the program that sends the messages", {8, 230, 264, 21}},
    {"gb_SMTP", "e_SMTPHelo", LabelledEdit, "Helo name", "Identity name of the client for SMTP connections", {8, 278, 264, 21}},
    {"gb_SMTP", "cb_SMTPUseEhlo", CheckBox, "Use ehlo", "Check if the SMTP client desires authetication type information from the server", {8, 312, 128, 17}},
    {"gb_SMTP", "cb_SMTPPipeline", CheckBox, "Pipeline", "Indicates if command pipelining should be used for the SMTP client connection", {144, 312, 128, 17}},

    // Lists: the lists on the left, the pages of the selected list filling the rest.
    {"pc_Main", "tab_Lists", Page, "&Lists", "", {}},
    {"tab_Lists", "p_Left", Panel, "", "", {0, 0, 185, 356}, kRaisedBevel},
    {"p_Left", "lb_Lists", ListBox, "", "", {4, 4, 177, 312}},
    {"p_Left", "b_AddList", Button, "&Add", "Add a list", {4, 322, 55, 25}},
    {"p_Left", "b_EditList", Button, "&Edit", "Edit a list", {65, 322, 55, 25}},
    {"p_Left", "b_DeleteList", Button, "&Delete", "Delete a list", {126, 322, 55, 25}},
    {"tab_Lists", "pc_List", PageControl, "", "", {185, 0, 401, 356}},

    {"pc_List", "tab_ListProperties", Page, "&Properties", "", {}},
    {"tab_ListProperties", "e_From", LabelledEdit, "List address", "Address that will be shown in the From field", {8, 24, 377, 21}},
    {"tab_ListProperties", "cb_Auto", CheckBox, "Autoregister", "if checked, the mail list will be open and the user can auto-join the list", {8, 56, 377, 17}},
    {"tab_ListProperties", "cb_ReplyToList", CheckBox, "Reply to list", "If checked, if the user replies, they reply to the list and not to the author", {8, 80, 377, 17}},

    {"pc_List", "tab_POP", Page, "&POP", "", {}},
    {"tab_POP", "e_POPHost", LabelledEdit, "Host", "Host name of the POP3 server", {8, 24, 377, 21}},
    {"tab_POP", "e_POPPort", LabelledEdit, "Port", "Port used by the POP server (std 110)", {8, 72, 139, 21}},
    {"tab_POP", "cb_MD5", CheckBox, "MD5 hash authentication", "Authenticate using a MD5 hash value", {160, 74, 225, 17}},
    {"tab_POP", "e_POPID", LabelledEdit, "User name", "User name to log on the POP server", {8, 120, 377, 21}},
    {"tab_POP", "e_POPPassword", LabelledEdit, "Password", "Password to log on the POP server", {8, 168, 377, 21}, kPassword},

    {"pc_List", "tab_Members", Page, "M&embers", "", {}},
    {"tab_Members", "lb_Members", ListBox, "", "Members of the list", {2, 4, 314, 312}, kMultiSelect | kManyEntries},
    {"tab_Members", "b_Add", Button, "&Add", "Add an address to this list", {318, 4, 75, 25}},
    {"tab_Members", "b_Edit", Button, "&Edit", "Edit the selected address", {318, 36, 75, 25}},
    {"tab_Members", "b_Delete", Button, "&Delete", "Delete the selected addresses", {318, 68, 75, 25}},

    {"pc_List", "tab_ListMessages", Page, "&Messages", "", {}},
    {"tab_ListMessages", "e_JoinSubject", LabelledEdit, "Joining message's subject", "Subject of the message to send to an user when he/she joins the list", {8, 24, 377, 21}},
    {"tab_ListMessages", "e_JoinMessage", LabelledEdit, "Joining message", "This message will be send to the user when he/she joins the list", {8, 72, 377, 21}},
    {"tab_ListMessages", "e_UnjoinSub", LabelledEdit, "Unjoin message's subject", "Subject of the message to send to an user when he/she unjoins the list", {8, 120, 377, 21}},
    {"tab_ListMessages", "e_UnjoinMes", LabelledEdit, "Unjoining message", "This message will be send to the user when he/she unjoins the list", {8, 168, 377, 21}},
    {"tab_ListMessages", "e_ReplyTo", LabelledEdit, "Message reply to", "If replying to the list, this line will show the original sender. Use %s to display the original address", {8, 216, 377, 21}},
    {"tab_ListMessages", "cb_ReplyDown", CheckBox, "Show reply information after the message", "If checked, the message about how to reply will be shown after the original message", {8, 250, 377, 17}},

    {"pc_List", "tab_Other", Page, "&Other", "", {}},
    {"tab_Other", "l_Signature", Label, "Signature", "", {4, 4, 386, 16}},
    {"tab_Other", "m_Signature", Memo, "", "Signature to be attached to any message", {4, 22, 386, 135}},
    {"tab_Other", "l_RegInfo", Label, "Registration info", "", {4, 164, 386, 16}},
    {"tab_Other", "m_RegInfo", Memo, "", "Lines to describe how to join/unjoin the list", {4, 182, 386, 132}},

    // Banned addresses: the list and three buttons at its right.
    {"pc_Main", "tab_Banned", Page, "&Banned addresses", "", {}},
    {"tab_Banned", "lb_Banned", ListBox, "", "", {4, 4, 494, 347}, kMultiSelect},
    {"tab_Banned", "b_BannedAdd", Button, "&Add", "", {506, 4, 75, 25}},
    {"tab_Banned", "b_BannedEdit", Button, "&Edit", "", {506, 36, 75, 25}},
    {"tab_Banned", "b_BannedDelete", Button, "&Delete", "", {506, 68, 75, 25}},

    // The bottom row of buttons.
    {"", "p_Bottom", Panel, "", "", {0, 384, 594, 38}},
    {"p_Bottom", "b_OK", Button, "&OK", "", {35, 6, 105, 25}, kDefaultButton},
    {"p_Bottom", "b_Help", Button, "&Help", "", {175, 6, 105, 25}},
    {"p_Bottom", "b_About", Button, "&About", "", {315, 6, 105, 25}},
    {"p_Bottom", "b_Cancel", Button, "&Cancel", "", {455, 6, 105, 25}, kCancelButton},
};

}  // namespace

std::span<const LayoutRow> MainWindowLayout() { return kMainLayout; }

}  // namespace tarq::ui

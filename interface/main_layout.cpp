#include "interface/main_layout.h"

#include "interface/winlayer/layout_rules.h"

namespace tarq::ui {
namespace {

using enum Condition;
using store::GlobalSettings;
using store::MailingList;

// A parent's row stands above the rows of its children, whose places count from the parent's
// corner. Some numbers must change together: pc_Main is 384 high, so p_Bottom starts at 384 and
// its 38 pixels complete the 422 of kMainClientHeight; e_ArchivePath ends at 8 + 239 = 247, where
// b_Browse begins. The shorthand is undefined right after the table so that the one-letter macro
// cannot replace anything further down.
#define C(member) TARQ_CONTROL(MainControls, member)

// Geometry: {x, y, width, height} in pixels of a 96-DPI screen within the parent,
// scaled by the form to its screen. A labelled edit's row gives the edit; its label
// sits 3 pixels above it. A list box's caption is its label for screen readers (the
// words of its page), not shown.
constexpr MainLayoutRow kMainLayout[] = {
    {C(pc_Main), {}, "", "", {0, 0, 594, 384}},

    // General: two group boxes side by side.
    {C(tab_general), C(pc_Main), "&General", "", {}},
    {C(gb_Options), C(tab_general), "Options", "", {8, 4, 281, 346}},
    {C(e_Admin), C(gb_Options), "Administrator's mail", "Mail address used by the administrator", {8, 38, 264, 21}, 0,
     Shows(&GlobalSettings::administratorsMail), When(SettingsMode)},
    {C(cb_Broadcast), C(gb_Options), "Can broadcast", "The administrator can write to any list", {8, 64, 264, 17}, 0,
     Shows(&GlobalSettings::adminCanBroadcast), When(SettingsMode)},
    {C(e_Trash), C(gb_Options), "Trash address", "Address to use for trash mail", {8, 104, 264, 21}, 0,
     Shows(&GlobalSettings::trashAddress), When(SettingsMode)},
    {C(cb_Archive), C(gb_Options), "Archive letters", "Save all the incomming letters", {8, 130, 264, 17}, 0,
     Shows(&GlobalSettings::archiveLetters), When(SettingsMode)},
    {C(e_ArchivePath), C(gb_Options), "Archive path", "Directory used to save the incomming letters", {8, 170, 239, 21},
     0, Shows(&GlobalSettings::archivePath), When(SettingsModeWithArchive)},
    {C(b_Browse), C(gb_Options), "...", "Browse", {247, 168, 25, 25}, 0, {}, When(SettingsModeWithArchive)},
    {C(e_ConnectionTimeOut), C(gb_Options), "Timeout", "Timeout for TCP/IP connections (in seconds)", {8, 218, 128, 21},
     0, Shows(&GlobalSettings::connectionTimeOut), When(SettingsMode)},
    {C(e_Interval), C(gb_Options), "Interval", "Interval in seconds between two list checkings", {144, 218, 128, 21}, 0,
     Shows(&GlobalSettings::interval), When(SettingsMode)},
    {C(cb_Log), C(gb_Options), "Log", "Log all the events to a text file", {8, 250, 128, 17}, 0,
     Shows(&GlobalSettings::log), When(SettingsMode)},
    {C(b_Export), C(gb_Options), "Export settings", "Export the program settings", {144, 246, 120, 25}, kHidden},
    {C(e_Sleep), C(gb_Options), "Sleep time", "Time in seconds for the application to sleep", {8, 300, 128, 21}, 0,
     Shows(&GlobalSettings::sleepTime), When(SettingsMode)},
    {C(b_Import), C(gb_Options), "&Import settings", "Import the program settings", {144, 298, 120, 25}, kHidden},

    {C(gb_SMTP), C(tab_general), "SMTP", "", {297, 4, 281, 346}},
    {C(e_SMTPHost), C(gb_SMTP), "Host", "Host name of the SMTP server", {8, 38, 264, 21}, 0,
     Shows(&GlobalSettings::smtpHost), When(SettingsMode)},
    {C(e_SMTPPort), C(gb_SMTP), "Port", "Port used for the SMTP connection  (std=25)", {8, 86, 81, 21}, 0,
     Shows(&GlobalSettings::smtpPort), When(SettingsMode)},
    {C(cb_SMTPSecure), C(gb_SMTP), "Authentication", "Check if the SMTP server needs authentication",
     {104, 88, 168, 17}, 0, Shows(&GlobalSettings::smtpAuthentication), When(SettingsMode)},
    {C(e_SMTPID), C(gb_SMTP), "User name", "User name for authentication", {8, 134, 264, 21}, 0,
     Shows(&GlobalSettings::smtpId), When(SettingsModeWithSmtpAuth)},
    {C(e_SMTPPassword), C(gb_SMTP), "Password", "Password for authentication", {8, 182, 264, 21}, kPassword,
     Shows(&GlobalSettings::smtpPassword), When(SettingsModeWithSmtpAuth)},
    {C(e_SMTPAgent), C(gb_SMTP), "Mailer agent", "Identifies the program that sends the messages", {8, 230, 264, 21}, 0,
     Shows(&GlobalSettings::smtpMailerAgent), When(SettingsMode)},
    {C(e_SMTPHelo), C(gb_SMTP), "Helo name", "Identity name of the client for SMTP connections", {8, 278, 264, 21}, 0,
     Shows(&GlobalSettings::smtpHeloName), When(SettingsMode)},
    {C(cb_SMTPUseEhlo), C(gb_SMTP), "Use ehlo",
     "Check if the SMTP client desires authetication type information from the server", {8, 312, 128, 17}, 0,
     Shows(&GlobalSettings::smtpUseEhlo), When(SettingsMode)},
    {C(cb_SMTPPipeline), C(gb_SMTP), "Pipeline",
     "Indicates if command pipelining should be used for the SMTP client connection", {144, 312, 128, 17}, 0,
     Shows(&GlobalSettings::smtpPipeline), When(SettingsMode)},

    // Lists: the lists on the left, the pages of the selected list filling the rest.
    {C(tab_Lists), C(pc_Main), "&Lists", "", {}},
    {C(p_Left), C(tab_Lists), "", "", {0, 0, 185, 356}, kRaisedBevel},
    {C(lb_Lists), C(p_Left), "Lists", "", {4, 4, 177, 281}, 0, Shows(&GlobalSettings::lists), When(SettingsMode)},
    {C(b_AddList), C(p_Left), "&Add", "Add a list", {4, 291, 55, 25}, 0, {}, When(SettingsMode)},
    {C(b_EditList), C(p_Left), "&Edit", "Edit a list", {65, 291, 55, 25}, 0, {}, When(SettingsModeWithListSelected)},
    {C(b_DeleteList), C(p_Left), "&Delete", "Delete a list", {126, 291, 55, 25}, 0, {},
     When(SettingsModeWithListSelected)},
    {C(b_AddListLike), C(p_Left), "Add li&ke the selected list...", "Add a list with the values of the selected list",
     {4, 322, 177, 25}, 0, {}, When(SettingsModeWithListSelected)},
    {C(pc_List), C(tab_Lists), "", "", {185, 0, 401, 356}},

    {C(tab_ListProperties), C(pc_List), "&Properties", "", {}},
    {C(e_From), C(tab_ListProperties), "List address", "Address that will be shown in the From field", {8, 24, 377, 21},
     0, Shows(&MailingList::from), When(ListEditMode)},
    {C(cb_Auto), C(tab_ListProperties), "Autoregister",
     "if checked, the mail list will be open and the user can auto-join the list", {8, 56, 377, 17}, 0,
     Shows(&MailingList::autoregister), When(ListEditMode)},
    {C(cb_ReplyToList), C(tab_ListProperties), "Reply to list",
     "If checked, if the user replies, they reply to the list and not to the author", {8, 80, 377, 17}, 0,
     Shows(&MailingList::replyToList), When(ListEditMode)},

    {C(tab_POP), C(pc_List), "&POP", "", {}},
    {C(e_POPHost), C(tab_POP), "Host", "Host name of the POP3 server", {8, 24, 377, 21}, 0,
     Shows(&MailingList::popHost), When(ListEditMode)},
    {C(e_POPPort), C(tab_POP), "Port", "Port used by the POP server (std 110)", {8, 72, 139, 21}, 0,
     Shows(&MailingList::popPort), When(ListEditMode)},
    {C(cb_MD5), C(tab_POP), "MD5 hash authentication", "Authenticate using a MD5 hash value", {160, 74, 225, 17}, 0,
     Shows(&MailingList::popMd5), When(ListEditMode)},
    {C(e_POPID), C(tab_POP), "User name", "User name to log on the POP server", {8, 120, 377, 21}, 0,
     Shows(&MailingList::popId), When(ListEditMode)},
    {C(e_POPPassword), C(tab_POP), "Password", "Password to log on the POP server", {8, 168, 377, 21}, kPassword,
     Shows(&MailingList::popPassword), When(ListEditMode)},

    // The member box shows the members of the shown list itself (their own binding).
    {C(tab_Members), C(pc_List), "M&embers", "", {}},
    {C(lb_Members), C(tab_Members), "Members", "Members of the list", {2, 4, 314, 312}, kMultiSelect, {},
     When(ListEditMode)},
    {C(b_Add), C(tab_Members), "&Add", "Add an address to this list", {318, 4, 75, 25}, 0, {},
     When(ListEditMode)},
    {C(b_Edit), C(tab_Members), "&Edit", "Edit the selected address", {318, 36, 75, 25}, 0, {},
     When(ListEditModeWithMemberSelection)},
    {C(b_Delete), C(tab_Members), "&Delete", "Delete the selected addresses", {318, 68, 75, 25}, 0, {},
     When(ListEditModeWithMemberSelection)},

    {C(tab_ListMessages), C(pc_List), "&Messages", "", {}},
    {C(e_JoinSubject), C(tab_ListMessages), "Joining message's subject",
     "Subject of the message to send to an user when he/she joins the list", {8, 24, 377, 21}, 0,
     Shows(&MailingList::joinSubject), When(ListEditMode)},
    {C(e_JoinMessage), C(tab_ListMessages), "Joining message",
     "This message will be send to the user when he/she joins the list", {8, 72, 377, 21}, 0,
     Shows(&MailingList::joinMessage), When(ListEditMode)},
    {C(e_UnjoinSub), C(tab_ListMessages), "Unjoin message's subject",
     "Subject of the message to send to an user when he/she unjoins the list", {8, 120, 377, 21}, 0,
     Shows(&MailingList::unjoinSubject), When(ListEditMode)},
    {C(e_UnjoinMes), C(tab_ListMessages), "Unjoining message",
     "This message will be send to the user when he/she unjoins the list", {8, 168, 377, 21}, 0,
     Shows(&MailingList::unjoinMessage), When(ListEditMode)},
    {C(e_ReplyTo), C(tab_ListMessages), "Message reply to",
     "If replying to the list, this line will show the original sender. Use %s to display the original address",
     {8, 216, 377, 21}, 0, Shows(&MailingList::messageSingleReply), When(ListEditMode)},
    {C(cb_ReplyDown), C(tab_ListMessages), "Show reply information after the message",
     "If checked, the message about how to reply will be shown after the original message", {8, 250, 377, 17}, 0,
     Shows(&MailingList::replyTextDown), When(ListEditMode)},

    // A memo's field is named by the label above it.
    {C(tab_Other), C(pc_List), "&Other", "", {}},
    {C(l_Signature), C(tab_Other), "Signature", "", {4, 4, 386, 16}, 0, {}, When(ListEditMode)},
    {C(m_Signature), C(tab_Other), "", "Signature to be attached to any message", {4, 22, 386, 135}, 0,
     Shows(&MailingList::signature), When(ListEditMode)},
    {C(l_RegInfo), C(tab_Other), "Registration info", "", {4, 164, 386, 16}, 0, {}, When(ListEditMode)},
    {C(m_RegInfo), C(tab_Other), "", "Lines to describe how to join/unjoin the list", {4, 182, 386, 132}, 0,
     Shows(&MailingList::registrationInfo), When(ListEditMode)},

    // Banned addresses: the list and three buttons at its right.
    {C(tab_Banned), C(pc_Main), "&Banned addresses", "", {}},
    {C(lb_Banned), C(tab_Banned), "Banned addresses", "", {4, 4, 494, 347}, kMultiSelect,
     Shows(&GlobalSettings::bannedAddresses),
     When(SettingsMode)},
    {C(b_BannedAdd), C(tab_Banned), "&Add", "", {506, 4, 75, 25}, 0, {}, When(SettingsMode)},
    {C(b_BannedEdit), C(tab_Banned), "&Edit", "", {506, 36, 75, 25}, 0, {},
     When(SettingsModeWithBannedSelection)},
    {C(b_BannedDelete), C(tab_Banned), "&Delete", "", {506, 68, 75, 25}, 0, {},
     When(SettingsModeWithBannedSelection)},

    // The bottom row of buttons.
    {C(p_Bottom), {}, "", "", {0, 384, 594, 38}},
    {C(b_OK), C(p_Bottom), "&OK", "", {35, 6, 105, 25}, kDefaultButton},
    {C(b_Help), C(p_Bottom), "&Help", "", {175, 6, 105, 25}},
    {C(b_About), C(p_Bottom), "&About", "", {315, 6, 105, 25}},
    {C(b_Cancel), C(p_Bottom), "&Cancel", "", {455, 6, 105, 25}, kCancelButton},
};

#undef C

}  // namespace

// The span views the table itself, so its rows can be kept by address and passed to FieldNameOf,
// which needs the original row and not a copy.
std::span<const MainLayoutRow> MainWindowLayout() { return kMainLayout; }

// Searches from the top and returns the first match, so a control must have one row only: a second
// one would never be found here.
const MainLayoutRow* LayoutRowOf(const MainControl& control) {
  // The loop variable has to stay a reference. With a copy, the returned address would point to a
  // local that is gone after the return, and the step to the row before it in FieldNameOf would
  // leave the table.
  for (const MainLayoutRow& row : kMainLayout)
    if (row.control == control) return &row;
  // The climb in FieldNameOf ends here too: pc_Main has an empty parent, and no row stands for an
  // empty control.
  return nullptr;
}

// Two bindings are equal only if they hold the same alternative and the same member, so a field of
// the global settings never matches one of a mailing list. Pass a real field: empty bindings equal
// each other, and an empty argument would match pc_Main, the first row that shows nothing.
const MainLayoutRow* RowShowing(const FieldBinding& field) {
  // For example, the binding of GlobalSettings::smtpPort gives the row of e_SMTPPort, while that
  // of MailingList::popPort gives e_POPPort. Each field is bound in one row, so the order of the
  // search does not affect the result.
  for (const MainLayoutRow& row : kMainLayout)
    if (row.shows == field) return &row;
  return nullptr;
}

std::string FieldNameOf(const MainLayoutRow& row) {
  if (row.control.Is<Memo>() && &row != kMainLayout && (&row - 1)->control.Is<Label>())
    return WithoutMnemonic((&row - 1)->caption);
  return WithoutMnemonic(row.caption);
}

}  // namespace tarq::ui

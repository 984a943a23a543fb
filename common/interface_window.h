// How the service installer finds a running configuration window to end it: by the
// window's title, which is the contract between the two programs, and by its window
// class, so that another program's window of the same title (an Explorer window
// open on the install folder "...\Vardel Quorin", say) is never taken for it.
#pragma once

namespace tarq {

inline constexpr char kInterfaceTitle[] = "Vardel Quorin";
inline constexpr char kInterfaceWindowClass[] = "TarqQuorinConfiguration";
// The program's name, as the configuration history records who made a change.
inline constexpr char kInterfaceProgramName[] = "TarqQuorinI";

}  // namespace tarq

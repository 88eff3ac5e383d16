#pragma once
// The numeric values of the Windows constants the program's handlers speak in. The
// platform layer takes and returns these values, whatever the system underneath uses.

#include <cstdint>

namespace win {

// Message box flags and the button codes it answers with.
inline constexpr int MB_OK = 0x0;
inline constexpr int MB_YESNO = 0x4;
inline constexpr int MB_ICONERROR = 0x10;
inline constexpr int MB_ICONWARNING = 0x30;
inline constexpr int MB_ICONINFORMATION = 0x40;
inline constexpr int MB_DEFBUTTON2 = 0x100;
inline constexpr int IDOK = 1;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Window styles for a started program.
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;

// SetWindowPos.
inline constexpr std::int32_t HWND_TOPMOST = -1;
inline constexpr std::int32_t HWND_NOTOPMOST = -2;
inline constexpr std::int32_t SWP_NOSIZE = 0x1;
inline constexpr std::int32_t SWP_NOMOVE = 0x2;

// Shell_NotifyIconA.
inline constexpr std::int32_t NIM_ADD = 0;
inline constexpr std::int32_t NIM_DELETE = 2;
inline constexpr std::int32_t NIF_MESSAGE = 1;
inline constexpr std::int32_t NIF_ICON = 2;
inline constexpr std::int32_t NIF_TIP = 4;
inline constexpr std::int32_t WM_MOUSEMOVE = 0x200;

// File attribute mask for the file-existence test: 0 matches ordinary files only.
inline constexpr int vbNormal = 0;

}  // namespace win

// Resource and command numbers of the check tool (tools/diag/resources).
#pragma once

#define IDS_APP_TITLE 1       // "TessaroDiag"
#define IDC_TESSARODIAG 2     // "TESSARODIAG", the window class
#define IDR_ACCELERATOR 2
#define IDI_TESSARODIAG 101
#define IDR_MENU 102
#define IDD_ABOUTBOX 105       // portrait
#define IDD_ABOUTBOX_WIDE 106  // landscape
#define IDC_ABOUT_ICON 201
#define IDC_ABOUT_VERSION 202
#define IDC_ABOUT_NOTE 203

#define ID_CLOSE 40000
#define ID_HELP_ABOUT 40002

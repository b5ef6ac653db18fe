// Identifiers of the resource script, as the dialog manager sees them. They are the numbers
// of dialog/controls.h; tests/win compare the dialog's controls with the table.
#pragma once

#define IDC_STATIC (-1)  // group boxes (but the heights'), texts and the icon

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_KORAVIN_DIALOG 102
#define IDS_SOCKETS_INIT_FAILED 103
#define IDR_MAINFRAME 128

#define IDC_FILE 1000
#define IDC_FORMATS_HELP 1001
#define IDC_FILE_NAME 1003
#define IDC_YEAR 1004
#define IDC_MONTH 1005
#define IDC_D96_17 1006
#define IDC_D17 1007
#define IDC_ETRS_TO_ITRS 1008
#define IDC_ITRS_TO_ETRS 1009
#define IDC_DAY 1010
#define IDC_HOUR 1011
#define IDC_MINUTE 1012
#define IDC_SECOND 1013
#define IDC_YEAR_LABEL 1014
#define IDC_ITRF2014 1015
#define IDC_ITRF2000 1016
#define IDC_VELOCITIES_FROM_FILE 1017
#define IDC_VELOCITY_MODEL 1018
#define IDC_MONTH_LABEL 1019
#define IDC_ZERO_VELOCITIES 1020
#define IDC_DAY_LABEL 1021
#define IDC_HOUR_LABEL 1022
#define IDC_MINUTE_LABEL 1023
#define IDC_SECOND_LABEL 1024
#define IDC_STATUS 1025
#define IDC_ITRF2005 1026
#define IDC_ITRF2008 1027
#define IDC_ITRF2020 1028
#define IDC_ETRS_XYZ 1029
#define IDC_ETRS_GEOGRAPHIC 1030
#define IDC_ETRS_TM 1031
#define IDC_ELLIPSOIDAL_HEIGHT 1032
#define IDC_NORMAL_HEIGHT 1033
#define IDC_HEIGHTS 1034

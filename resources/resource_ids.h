#pragma once
// Resource identifiers shared by corvelle.rc and the code that loads them.

#define IDI_CORVELLE 1

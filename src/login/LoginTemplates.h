#pragma once
// The dialog templates of the login (102) and the user agreement (170).
namespace controls {
class DialogTemplateTable;
}

inline constexpr int kLoginTemplateId = 102;
inline constexpr int kSignTemplateId = 170;

// Adds both to the program's templates (once) and returns that table.
const controls::DialogTemplateTable* LoginTemplates();

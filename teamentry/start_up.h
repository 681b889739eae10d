#pragma once
// Teamentry's start: the program folder and the entry window, which is the
// program: closing it ends the run.
namespace teamentry {

class FrmUpBM;

// Has SIGTERM and the desktop's logout end the program (endAsAsked),
// prepares the program folder (a failure is reported and the result is
// nullptr: the program ends) and shows the entry window.
FrmUpBM* Main();

// How SIGTERM and the desktop's logout end the program: the window is
// closed once no transfer runs, its outcome told first; before there is a
// window the program just ends.
void endAsAsked();

}  // namespace teamentry

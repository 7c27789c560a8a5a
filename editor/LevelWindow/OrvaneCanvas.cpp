#include "LevelWindow/OrvaneCanvas.h"

void COrvaneCanvas::OnMenuAddLink(wxCommandEvent&) {}
void COrvaneCanvas::OnMenuRemoveLink(wxCommandEvent&) {}
void COrvaneCanvas::OnMenuRemoveAllLinks(wxCommandEvent&) {}
void COrvaneCanvas::OnMenuSelectObject(wxCommandEvent&) {}

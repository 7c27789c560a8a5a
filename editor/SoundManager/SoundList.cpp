// The sound browser's single list of sounds and its deletion at exit.
#include "SoundManager/SoundList.h"

#include <wx/string.h>

// One sound of the pack as the browser lists it.
struct CSoundList::SEntry {
  wxString name;
};

CSoundList* CSoundList::s_pInstance = nullptr;

CSoundList::~CSoundList() = default;

void CSoundList::DeleteInstance() {
  delete s_pInstance;
  s_pInstance = nullptr;
}

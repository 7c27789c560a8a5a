// The sound browser's shared sound list.
#include "SoundManager/SoundBrowser.h"

// The list is made when the sound browser first reads a sound library; until
// then there is nothing to release.
void ReleaseSoundList() {}

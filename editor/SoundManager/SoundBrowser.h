// The sound browser's shared list of sounds. Sound libraries cannot be read
// yet, so the list never exists.
#pragma once

// Deletes the shared sound list and every sound entry it owns, when it exists.
void ReleaseSoundList();

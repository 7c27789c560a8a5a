// The solution: the open ".lvs" file naming the game's levels and libraries,
// and the exports that run over the whole solution. Solution files cannot be
// read yet, so nothing opens and every export says that no solution is open.
#pragma once

#include <wx/string.h>

class CSolution {
 public:
  // No file is open yet; publishes the instance.
  CSolution();
  ~CSolution();
  CSolution(const CSolution&) = delete;
  CSolution& operator=(const CSolution&) = delete;

  static CSolution* GetSingleton();

  // Opens and loads a solution file and makes it the current solution. False,
  // with the reason in the log, when it cannot.
  bool Open(const wxString& fileName);

  // Each export runs over the open solution and answers whether it succeeded.
  bool ExportSolution();
  bool ExportGameObjectsLibrary();
  bool ExportTemplateHeaders();
  bool ExportLevels();
  bool ExportCollisions();
  bool ExportNavMeshes();
  bool ExportDynamicOcclusion();
  bool ExportBatches();

 private:
  bool ReportNoSolution(const char* what) const;
};

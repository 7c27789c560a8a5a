// The script editor's text-editor kit against the bare styled-text control:
// a 50,000-line Lua page opened and fully styled, and the call-tip index
// rebuilt from 2,000 API entries against splitting the same texts into lines.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/frame.h>

#include "platform/callTipIndex.h"
#include "platform/textEdit.h"
#include "wxToolkit.h"

namespace {

std::string LuaText(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i)
    text += "local value" + std::to_string(i) + " = SpawnEnemy(" + std::to_string(i) +
            ") -- wave \"" + std::to_string(i % 7) + "\"\n";
  return text;
}

// Entries are dealt round the 20 texts in turn: entry 25 goes to texts[5], and 2000 entries give
// 100 lines per text. Each entry ends in a newline, which the splitting benchmark relies on.
std::vector<std::string> ApiTexts(int entries) {
  std::vector<std::string> texts(20);
  for (int i = 0; i < entries; ++i)
    texts[static_cast<size_t>(i) % texts.size()] +=
        "GameFunction" + std::to_string(i) + "(int id, float speed) - moves object number " + std::to_string(i) + "\n";
  return texts;
}

// One hidden frame of each kind for all runs.
wxFrame* BareFrame() {
  // Created on the first call and never deleted, so the toolkit must have been started before that
  // call.
  static wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "bench");
  return frame;
}

wxSTEditorFrame* KitFrame() {
  // The lambda runs once, on the first call. The layout has to be created here because the page
  // benchmark takes its notebook from this frame.
  static wxSTEditorFrame* frame = [] {
    auto* made = new wxSTEditorFrame(nullptr, wxID_ANY, "bench");
    wxSTEditorOptions options(1, 0, 9, STF_MENUBAR | STF_TOOLBAR | STF_STATUSBAR | STF_NOTEBOOK, 0);
    options.SetMenuManager(new wxSTEditorMenuManager);
    made->CreateLayout(options);
    return made;
  }();
  return frame;
}

void BM_TextEditPageStyled50kLines(benchmark::State& state) {
  if (!lanthorn::bench::StartToolkitOnce()) return state.SkipWithError("no display");
  SetLuaGameFunctionKeywords("SpawnEnemy KillPlayer");
  const wxString text = wxString::FromUTF8(LuaText(50000));
  wxSTEditorNotebook* notebook = KitFrame()->GetNotebook();
  for (auto _ : state) {
    wxSTEditor* editor = notebook->NewPage("OnInit");
    editor->SetText(text);
    // The end position -1 means the end of the document, so all the text is styled now and not
    // only as parts of it are shown.
    editor->Colourise(0, -1);
    // The last character is a newline, so length - 2 is the closing quote of the last line.
    benchmark::DoNotOptimize(editor->GetStyleAt(editor->GetLength() - 2));
    notebook->ClosePage(0, false);
  }
}
BENCHMARK(BM_TextEditPageStyled50kLines)->Unit(benchmark::kMillisecond);

void BM_BareStyledTextCtrl50kLines(benchmark::State& state) {
  if (!lanthorn::bench::StartToolkitOnce()) return state.SkipWithError("no display");
  SetLuaGameFunctionKeywords("SpawnEnemy KillPlayer");
  const wxString text = wxString::FromUTF8(LuaText(50000));
  for (auto _ : state) {
    auto* editor = new wxStyledTextCtrl(BareFrame());
    editor->SetLexer(wxSTC_LEX_LUA);
    // The same Lua keyword lists as the kit's language, so that the lexer has comparable work in
    // both benchmarks.
    for (int i = 0; i < wxSTEditorLanguage::kKeywordLists; ++i)
      editor->SetKeyWords(i, wxString::FromUTF8(wxSTEditorLanguage::Lua().GetKeyWords(i)));
    editor->SetText(text);
    editor->Colourise(0, -1);
    benchmark::DoNotOptimize(editor->GetStyleAt(editor->GetLength() - 2));
    // A child window is deleted at once by Destroy, so its teardown is timed too, as the page's
    // closing is above.
    editor->Destroy();
  }
}
BENCHMARK(BM_BareStyledTextCtrl50kLines)->Unit(benchmark::kMillisecond);

void BM_CallTipIndexRebuild2000(benchmark::State& state) {
  const std::vector<std::string> texts = ApiTexts(2000);
  // Kept across iterations, so from the second one on Rebuild meets an index that is already
  // filled.
  platform::textedit::CCallTipIndex index;
  for (auto _ : state) {
    index.Rebuild(texts);
    benchmark::DoNotOptimize(index.Size());
  }
}
BENCHMARK(BM_CallTipIndexRebuild2000)->Unit(benchmark::kMicrosecond);

void BM_SplitApiTextsIntoLines2000(benchmark::State& state) {
  const std::vector<std::string> texts = ApiTexts(2000);
  for (auto _ : state) {
    std::vector<std::string> lines;
    for (const std::string& text : texts) {
      size_t start = 0;
      // Text after the last newline would be dropped; here there is none.
      for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.emplace_back(text, start, end - start);
    }
    benchmark::DoNotOptimize(lines.data());
  }
}
BENCHMARK(BM_SplitApiTextsIntoLines2000)->Unit(benchmark::kMicrosecond);

}  // namespace

// The fixture of the effects editor's form tests: the toolkit, openbox on
// the test's display as users run the editor, a test frame the form is put
// on, and a scratch folder of the test's own.
#pragma once

#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "formTable.h"
#include "openboxSession.h"
#include "testSupport.h"
#include "wxGuiTest.h"

class EffectsFormsGui : public WxGuiTest {
 protected:
  void SetUp() override {
    if (!StartWindows()) GTEST_SKIP() << "no display";
    ASSERT_NO_FATAL_FAILURE(mWindowManager.Start(mDir.path() / "openbox"));
  }
  void TearDown() override {
    if (mFrame) {
      mFrame->Destroy();
      wxFrame* gone = mFrame;
      lanthorn::test::PumpUntil([gone] { return !wxTopLevelWindows.Find(gone); });
      mFrame = nullptr;
    }
    mWindowManager.End(mDir.path() / "borders",
                       [](const std::function<bool()>& done) { return lanthorn::test::PumpUntil(done); });
    StopWindows();
  }

  // The frame a page form is put on, shown once the form is in it.
  wxFrame* TestFrame(const wxSize& size = wxSize(800, 640)) {
    if (!mFrame) mFrame = new wxFrame(nullptr, wxID_ANY, "Effects form test", wxPoint(0, 0), size);
    return mFrame;
  }
  void ShowInFrame(wxWindow* form) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(form, 1, wxEXPAND);
    mFrame->SetSizer(sizer);
    mFrame->Layout();
    mFrame->Show();
    ASSERT_TRUE(lanthorn::test::PumpUntil([this] { return mFrame->IsShownOnScreen(); }));
  }

  lanthorn::test::ScopedTempDir mDir{"lanthorn-effects-forms"};
  lanthorn::test::COpenboxSession mWindowManager;
  wxFrame* mFrame = nullptr;
};

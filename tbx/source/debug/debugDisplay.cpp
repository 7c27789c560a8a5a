// The debug display's command list and the debug text lines.
#include "tbx/debug/debugDisplay.h"

#include <cstdio>

#include "tbx/core/assert.h"

namespace tbx {

namespace {
DebugDisplay* sDebugDisplay = nullptr;
}

DebugDisplay::DebugDisplay() {
  mCommands.reserve(64);
  TBX_ASSERT(sDebugDisplay == 0);
  sDebugDisplay = this;
}

DebugDisplay::~DebugDisplay() {
  if (sDebugDisplay == this) sDebugDisplay = nullptr;
}

DebugDisplay* DebugDisplay::GetInstance() { return sDebugDisplay; }

DebugDisplayCommand& DebugDisplay::Queue(int32_t kind, int32_t x, int32_t y) {
  DebugDisplayCommand& command = mCommands.emplace_back();
  command.kind = kind;
  command.x = x;
  command.y = y;
  command.color = mColor;
  return command;
}

void DebugDisplay::DrawRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  DebugDisplayCommand& command = Queue(DebugDisplayCommand::RECTANGLE, x, y);
  command.width = width;
  command.height = height;
}

void DebugDisplay::DrawChar(char character, int32_t x, int32_t y) {
  Queue(DebugDisplayCommand::CHARACTER, x, y).character = static_cast<uint8_t>(character);
}

void DebugDisplay::AddString(const char* text, int32_t x, int32_t y) {
  Queue(DebugDisplayCommand::STRING, x, y).text = text ? text : "";
}

void DebugDisplay::DrawString(const char* text, int32_t x, int32_t y) {
  if (text == nullptr) return;
  const int32_t x0 = x;
  for (const char* c = text; *c; ++c) {
    if (*c == '\n') {
      x = x0;
      y += mLineHeight;
    } else {
      DrawChar(*c, x, y);
      x += mCharWidth;
    }
  }
}

void DebugDisplay::DrawText(const char* text, int32_t x, int32_t y, int32_t flags) {
  DrawString(text, x, y);
  if (flags & 1) DrawString(text, x, y);
}

void DebugDisplay::Render() {
  if (mCommands.empty() || mRenderer == nullptr) return;
  mRenderer->Begin();
  for (const DebugDisplayCommand& command : mCommands) mRenderer->Draw(command);
  mRenderer->End();
}

// ---------------------------------------------------------------------------

void DebugText::Append(int32_t flags, bool endOfLine, const char* format, va_list args) {
  char buffer[kLineLength + 1];
  std::vsnprintf(buffer, sizeof(buffer), format, args);
  mLines.push_back(Line{buffer, mColor, flags, endOfLine});
}

void DebugText::Print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Append(0, true, format, args);
  va_end(args);
}

void DebugText::PrintFlags(int32_t flags, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Append(flags, true, format, args);
  va_end(args);
}

void DebugText::PrintInline(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Append(0, false, format, args);
  va_end(args);
}

void DebugText::Draw(int32_t x, int32_t y) const {
  DebugDisplay* display = DebugDisplay::GetInstance();
  if (display == nullptr) return;
  for (const Line& line : mLines) {
    display->SetColor(line.color);
    display->DrawText(line.text.c_str(), x, y, 0);
    if (line.flags & 1) display->DrawText(line.text.c_str(), x + 1, y, 0);
    if (line.endOfLine) y += display->GetLineHeight();
  }
}

}  // namespace tbx

// The per-frame list of debug drawings in window coordinates (rectangles,
// characters and strings in packed 32-bit colours) that a renderer draws, and
// DebugText, which collects printf-formatted coloured lines and queues them.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

namespace tbx {

struct DebugDisplayCommand {
  enum Kind : int32_t { STRING = 0, CHARACTER = 1, RECTANGLE = 2 };

  int32_t kind = STRING;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;  // rectangles only
  int32_t height = 0;
  uint32_t color = 0;
  uint8_t character = 0;  // characters only
  std::string text;       // strings only
};

// What turns the commands into pixels; nothing in this program installs one.
class DebugDisplayRenderer {
 public:
  virtual ~DebugDisplayRenderer() = default;
  virtual void Begin() = 0;
  virtual void End() = 0;
  virtual void Draw(const DebugDisplayCommand& command) = 0;
};

class DebugDisplay {
 public:
  // Horizontal advance of DrawString: the cell width of an 8 x 15 debug font.
  static constexpr int32_t kCharWidth = 8;
  static constexpr int32_t kLineHeight = 15;

  DebugDisplay();
  ~DebugDisplay();
  DebugDisplay(const DebugDisplay&) = delete;
  DebugDisplay& operator=(const DebugDisplay&) = delete;

  // The one display; null while none exists.
  static DebugDisplay* GetInstance();

  // Removes every command; the colour and the storage stay.
  void Clear() { mCommands.clear(); }
  void SetColor(uint32_t color) { mColor = color; }
  uint32_t GetColor() const { return mColor; }

  void DrawRect(int32_t x, int32_t y, int32_t width, int32_t height);
  void DrawChar(char character, int32_t x, int32_t y);
  // One string command holding a copy of the text.
  void AddString(const char* text, int32_t x, int32_t y);
  // One character command per character; a line feed starts the next line at x.
  void DrawString(const char* text, int32_t x, int32_t y);
  // DrawString twice at the same place when flag bit 0 (bold) is set.
  void DrawText(const char* text, int32_t x, int32_t y, int32_t flags);

  int32_t GetLineHeight() const { return mLineHeight; }
  int32_t GetCharWidth() const { return mCharWidth; }

  // The renderer is not owned; null removes it.
  void SetRenderer(DebugDisplayRenderer* renderer) { mRenderer = renderer; }
  DebugDisplayRenderer* GetRenderer() const { return mRenderer; }
  // Hands the commands, in order, to the renderer between Begin and End;
  // nothing without commands or renderer. The commands stay.
  void Render();

  const std::vector<DebugDisplayCommand>& GetCommands() const { return mCommands; }

 private:
  DebugDisplayCommand& Queue(int32_t kind, int32_t x, int32_t y);

  std::vector<DebugDisplayCommand> mCommands;
  DebugDisplayRenderer* mRenderer = nullptr;
  uint32_t mColor = 0xFFFFFFFF;
  int32_t mLineHeight = kLineHeight;
  int32_t mCharWidth = kCharWidth;
};

// Coloured lines queued through the debug display.
class DebugText {
 public:
  static constexpr int kLineLength = 255;  // longer formatted text is cut

  // A line that ends the line, flags 0.
  void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // A line that ends the line, with flags (bit 0 bold).
  void PrintFlags(int32_t flags, const char* format, ...) __attribute__((format(printf, 3, 4)));
  // A line that does not end the line: the next one is drawn at the same place.
  void PrintInline(const char* format, ...) __attribute__((format(printf, 2, 3)));

  void SetColor(uint32_t color) { mColor = color; }
  // Queues every line from (x, y) down; the display keeps the last line's colour.
  void Draw(int32_t x, int32_t y) const;

  struct Line {
    std::string text;
    uint32_t color;
    int32_t flags;
    bool endOfLine;
  };
  const std::vector<Line>& GetLines() const { return mLines; }
  void Clear() { mLines.clear(); }

 private:
  void Append(int32_t flags, bool endOfLine, const char* format, va_list args) __attribute__((format(printf, 4, 0)));

  std::vector<Line> mLines;
  uint32_t mColor = 0xFFFFFFFF;
};

}  // namespace tbx

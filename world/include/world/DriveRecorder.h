#pragma once
// Records a drive of the window as a drive script that vorlix-sim and the window replay exactly:
// a line "frame SECONDS KEYS" per frame (its real time, written so that it reads back to the same
// double, and the driving keys held), a line "SECONDS reset" per "Reset world" (SECONDS the time
// recorded so far), a line "wheels SECONDS LEFT RIGHT" per frame that a controller drove (its
// wheel commands, written so that they read back to the same float), a line "drive NAME LEFT RIGHT"
// when another robot's commands change, a line "world PATH" first for a world file, the comment "# physics: N" (the
// version of the physics it was made with) in its header, and at the end the CSV row of the
// last frame as the comment "# last row: ROW". The lines go to FILE.partial beside FILE, flushed one by one, so that a
// crash or a kill loses at most the frame being written; Close renames it to FILE, so FILE is never half written.
#include <cstdio>
#include <string>

#include "world/KeyboardDrive.h"

class TDriveRecorder {
 public:
  // The comment that carries the last frame's CSV row.
  static constexpr const char* kLastRowPrefix = "# last row: ";
  // The comment that carries the version of the physics the drive was recorded with.
  static constexpr const char* kPhysicsPrefix = "# physics: ";

  // Opens FILE.partial. Throws vorlix::Exception when FILE is a folder or cannot be written, or
  // when FILE.partial exists (a recording cut short, which is left alone) or cannot be made.
  explicit TDriveRecorder(std::string path);
  // Without Close, leaves what was recorded in FILE.partial and FILE as it was.
  ~TDriveRecorder();
  TDriveRecorder(const TDriveRecorder&) = delete;
  TDriveRecorder& operator=(const TDriveRecorder&) = delete;

  // One frame of deltaTime seconds of real time with keys held. Throws when the line cannot be
  // written.
  void Frame(double deltaTime, const TKeyDownTable& keys);
  // One frame of deltaTime seconds of real time that a controller drove with these wheel commands.
  void Frame(double deltaTime, const TMotorSpeeds& commands);
  // "Reset world", between the frames recorded so far and the next.
  void Reset();
  // The world file the drive is made in (absolute, so that a replay finds it from anywhere);
  // nothing for the built-in world (empty path). Before the first frame.
  void World(const std::string& path);
  // The commands robot (a robot after the first) holds from the next frame on.
  void RobotCommands(const std::string& robot, const TMotorSpeeds& commands);
  // The drive runs on the fixed clock ("clock fixed"). Before the first frame.
  void FixedClock();
  // The commands a controller gave robot at step of the fixed clock, within the frame recorded last.
  void Control(std::int64_t step, const std::string& robot, const TMotorSpeeds& commands);
  // Writes the last frame's CSV row (none when lastRow is empty), closes and renames the file to
  // FILE. Throws when that fails, leaving the recording in FILE.partial.
  void Close(const std::string& lastRow);

  const std::string& Path() const { return FPath; }
  std::string PartialPath() const { return FPath + ".partial"; }
  bool Closed() const { return FFile == nullptr; }
  size_t Frames() const { return FFrames; }
  // Seconds of real time recorded so far: the sum of the frame times in their order.
  double Time() const { return FTime; }

 private:
  void Write(const std::string& line);

  std::string FPath;
  std::FILE* FFile = nullptr;
  size_t FFrames = 0;
  double FTime = 0;
};

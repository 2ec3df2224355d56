// The program's three windows, each the one global instance of its class (MainForm,
// OptionsForm, AboutBox), owned here: made at start-up in that order, ended with this object
// in the opposite one. The globals name them while they live and nothing after.
#pragma once

#include "app/AboutBox.h"
#include "app/MainForm.h"
#include "options/OptionsForm.h"

namespace gw {

class TForms {
 public:
  // Makes the windows and shows the main one.
  TForms();
  ~TForms();
  TForms(const TForms&) = delete;
  TForms& operator=(const TForms&) = delete;

 private:
  // The main window is made first and given the other two by reference: it keeps them for
  // its commands and uses neither before they exist.
  TMainForm main_;
  TOptionsForm options_;
  TAboutBox about_;
};

}  // namespace gw

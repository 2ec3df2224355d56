/*
 * Sets the window globals once all three windows exist, and clears them before any is destroyed.
 */
#include "app/Forms.h"

namespace gw {

TForms::TForms() : main_(options_, about_) {
  MainForm = &main_;
  OptionsForm = &options_;
  AboutBox = &about_;
  main_.FollowOptions();
  main_.show();
}

TForms::~TForms() {
  MainForm = nullptr;
  OptionsForm = nullptr;
  AboutBox = nullptr;
}

}  // namespace gw

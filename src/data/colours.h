// The colour strings of every screen role, in a colour and a monochrome set.
#pragma once

#include <string>

namespace talvo {

struct ColourSet {
  std::string CLRMENU;    // menus and most screens
  std::string CLRMENUBR;  // QuickCheck highlights
  std::string CLREDIT;    // entry forms
  std::string CLRLIST;    // pick lists of candidate countries
  std::string CLRBRIGHT;  // highlighted information on entry forms
  std::string CLRDELETE;  // a record marked for deletion
  std::string CLRSETUP;   // setup and installation screens
  std::string CLRPRINT;   // reference-list screens
  std::string CLRHELP;    // the help box
  std::string CLRFATAL;   // fatal messages, the not-installed screen, installation failures
  std::string CLRMONO;    // the farewell screen and the plain screen left behind at exit

  static ColourSet colour();
  static ColourSet monochrome();
  // Monochrome when the display has no colour or VIDEO is "MONO" in any letter case.
  static ColourSet choose(bool displayHasColour, const std::string& video);
};

}  // namespace talvo

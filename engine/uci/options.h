// Defaults of the UCI option settings. The settings themselves are defined in
// options.cpp and declared by the subsystem that reads them.
#pragma once

// Defaults of the piece-value options.
void SetMaterialScaleDefaults();
// Defaults of the options that start-up sets after the new game.
void SetOptionDefaults();

// The material table, rebuilt from the piece-value options.
#pragma once

void InitMaterialValue();

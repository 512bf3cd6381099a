#include "material_value.h"

// The material table arrives with the evaluation.
void InitMaterialValue() {}

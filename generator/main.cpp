#include "arrays.h"

int main(int argc, char** argv) {
  InitArrays();
  return 0;
}

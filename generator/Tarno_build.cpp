// Build driver of the tablebase generator.

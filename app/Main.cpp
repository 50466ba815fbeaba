// PLACEHOLDER: the foundation issue writes the real Main.

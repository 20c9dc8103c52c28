// The application library; its windows arrive with the shell.

// Stands in for a folder whose first source has not landed yet.

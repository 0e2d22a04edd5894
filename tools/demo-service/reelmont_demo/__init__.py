"""The Brenlow service stand-in behind reelmont-demo-service (see ../README.md)."""

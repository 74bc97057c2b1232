def pytest_configure(config):
    config.addinivalue_line("markers", "stress: generated hostile calls (MORVANE_STRESS=long for the long run)")
